#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Three-curve waveshaper with a DC blocker, run on the oversampled block. */
class Saturator
{
public:
    void prepare (double rampRate, int numChannels);
    void reset();
    void setZovaz (float amount);
    void process (juce::dsp::AudioBlock<float> oversampledBlock);
};

} // namespace cindral
