#pragma once

#include "engine/LoudnessMeter.h"

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Loudness-matching gain: compares the K-weighted loudness of the input and of the wet path.

    The meters fold in and the gain takes its aim once per cell of the stream (a fixed number
    of samples counted from the last reset), never at the host's block boundaries, so the gain
    follows the same course whatever block sizes the host chooses. */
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

    LoudnessMeter inputMeter, outputMeter;
    float cellWeight = 0.0f; // what a meter keeps of its past over one cell
    int cellSamples = 1, samplesIntoCell = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainRamp { 1.0f };
};

} // namespace cindral
