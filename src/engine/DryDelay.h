#pragma once

#include <vector>

namespace cindral
{

/** The dry path's delay, matched to the oversampler's fractional latency: a whole number of
    samples and a first-order Thiran allpass for the fraction (flat in level, as a dry signal
    must stay). Every channel runs in the same loop, each with its own recursion, so the
    processor overlaps them; the samples equal those of JUCE's Thiran delay line.

    prepare allocates; everything else runs on the audio thread without allocating. */
class DryDelay
{
public:
    void prepare (int maximumDelaySamples, int numChannels);
    void reset() noexcept;

    /** The delay in samples, at most the prepared maximum; takes effect from the next sample. */
    void setDelay (float delaySamples) noexcept;

    /** Delays `numSamples` of every channel in place. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    std::vector<float> history;  // channel after channel, each `size` long
    std::vector<float> lastOutput;
    int size = 0, mask = 0, writeIndex = 0;
    int maximumDelay = 0;

    int wholeDelay = 0;
    float fraction = 0.0f;
    float allpass = 0.0f;
};

} // namespace cindral
