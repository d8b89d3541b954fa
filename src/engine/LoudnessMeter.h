#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace cindral
{

/** K-weighted mean square (the broadcast loudness pre-filter and RLB high-pass), averaged
    across channels and smoothed block by block. */
class LoudnessMeter
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset();

    /** Folds the block into the running mean square; c is the per-sample averaging coefficient. */
    void measure (juce::dsp::AudioBlock<const float> block, float c) noexcept;

    float getMeanSquare() const noexcept { return meanSquare; }

private:
    struct KWeighting
    {
        juce::dsp::IIR::Filter<float> shelf, highPass;
    };

    std::vector<KWeighting> channels;
    float meanSquare = 0.0f;
};

} // namespace cindral
