#pragma once

#include "engine/Glide.h"
#include "engine/StereoSection.h"

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Swept resonant peak boost at the host rate.

    While the frequency and the gain stand still a block is filtered with one design; while
    either moves the design follows them in short chunks. One or two channels, filtered side
    by side; nothing allocates. */
class BoostFilter
{
public:
    void prepare (double sampleRate);
    void reset();
    void process (juce::dsp::AudioBlock<float> block, float startHz, float endHz, float q, Glide gainDb);

private:
    void design (float frequencyHz, float q, float gain) noexcept;
    void filterRun (juce::dsp::AudioBlock<float> run) noexcept;

    StereoSection section;
    double sampleRate = 44100.0;
};

} // namespace cindral
