#pragma once

#include "engine/LoudnessMeter.h"

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Loudness-matching gain: compares the K-weighted loudness of the input and of the wet path.

    The meters fold in and the gain takes its aim once per cell of the stream (a fixed number
    of samples counted from the last reset), never at the host's block boundaries, so the gain
    follows the same course whatever block sizes the host chooses.

    From a reset (every transport start), the averaged meters know nothing yet and a ramp from
    unity would let the first fifth of a second through at the wet path's full level. So until
    the meters have averaged a whole averaging time of sound, the gain is aimed sample by sample
    at the loudness heard since the reset (its recent part weighing most), which is right from
    the first audible samples and settles where the averaged meters then take over. */
class AutoGain
{
public:
    void prepare (double sampleRate, int cellSamples);
    void reset();

    /** The wet block and the input it came from, sample for sample. */
    void process (juce::dsp::AudioBlock<const float> input, juce::dsp::AudioBlock<float> wet, bool enabled);

    /** The gain ramp's current linear value. */
    float currentGain() const noexcept { return gainRamp.getCurrentValue(); }

private:
    void aimAtInputLoudness() noexcept;
    void applyGainRamp (juce::dsp::AudioBlock<float> block) noexcept;
    void warmUp (juce::dsp::AudioBlock<const float> input, juce::dsp::AudioBlock<float> wet) noexcept;
    void completeCell (bool enabled) noexcept;

    LoudnessMeter inputMeter, outputMeter;
    float cellWeight = 0.0f; // what a meter keeps of its past over one cell
    int cellSamples = 1, samplesIntoCell = 0;

    // Until warmUpCellsLeft audible cells have passed since the reset: both sides' weighted
    // squares, averaged over a time that grows with what has been heard.
    int warmUpCells = 0, warmUpCellsLeft = 0;
    double sampleRate = 48000.0;
    double heardInput = 0.0, heardWet = 0.0, cellSumInput = 0.0, cellSumWet = 0.0;
    int heardSamples = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainRamp { 1.0f };
};

} // namespace cindral
