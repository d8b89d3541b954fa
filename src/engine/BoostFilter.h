#pragma once

#include "engine/Glide.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace cindral
{

/** Swept resonant peak boost at the host rate.

    While the frequency and the gain stand still a block is filtered with one design; while
    either moves the design follows them in short chunks. Every channel's filter reads one
    shared coefficient set that is redesigned in place, so processing never allocates. */
class BoostFilter
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset();
    void process (juce::dsp::AudioBlock<float> block, float startHz, float endHz, float q, Glide gainDb);

private:
    void design (float frequencyHz, float q, float gain) noexcept;
    void filterRun (juce::dsp::AudioBlock<float> run, size_t numChannels) noexcept;

    std::vector<juce::dsp::IIR::Filter<float>> filters;
    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
    double sampleRate = 44100.0;
};

} // namespace cindral
