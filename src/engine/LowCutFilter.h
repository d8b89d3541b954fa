#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Switchable second-order high-pass; off below 20 Hz. */
class LowCutFilter
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset();
    void process (juce::dsp::AudioBlock<float> block, float cornerHz);
};

} // namespace cindral
