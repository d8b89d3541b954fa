#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Swept resonant peak boost at the host rate. */
class BoostFilter
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset();
    void process (juce::dsp::AudioBlock<float> block, float startHz, float endHz, float q, float gainDb);
};

} // namespace cindral
