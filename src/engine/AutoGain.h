#pragma once

#include "engine/LoudnessMeter.h"

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Loudness-matching gain: compares the K-weighted loudness of the input and of the wet path. */
class AutoGain
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset();
    void measureInput (juce::dsp::AudioBlock<const float> block);
    void process (juce::dsp::AudioBlock<float> block, bool enabled);

    /** The gain ramp's current linear value. */
    float currentGain() const noexcept { return gainRamp.getCurrentValue(); }

private:
    void aimAtInputLoudness() noexcept;
    void applyGainRamp (juce::dsp::AudioBlock<float> block) noexcept;

    LoudnessMeter inputMeter, outputMeter;
    float averagingCoefficient = 0.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainRamp { 1.0f };
};

} // namespace cindral
