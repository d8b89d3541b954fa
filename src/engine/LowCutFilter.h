#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace cindral
{

/** Switchable second-order high-pass; off below 20 Hz. */
class LowCutFilter
{
public:
    void prepare (double sampleRate, int numChannels);

    /** Clears the filters and forgets the designed corner, so the next block designs anew. */
    void reset();
    void process (juce::dsp::AudioBlock<float> block, float lowcutFreq);

private:
    void redesign (float newCornerHz) noexcept;

    std::vector<juce::dsp::IIR::Filter<float>> filters;
    double sampleRate = 44100.0;
    float cornerHz = 0.0f;
};

} // namespace cindral
