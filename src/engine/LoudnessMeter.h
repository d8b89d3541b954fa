#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace cindral
{

/** K-weighted mean square (the broadcast loudness pre-filter and RLB high-pass), averaged
    across channels and smoothed cell by cell: a cell's samples may arrive in several runs,
    and only a completed cell moves the average. */
class LoudnessMeter
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset();

    /** Adds the block's weighted samples to the current cell. */
    void measure (juce::dsp::AudioBlock<const float> block) noexcept;

    /** Folds the cell's mean into the running mean square, keeping `weight` of the past. */
    void completeCell (float weight) noexcept;

    float getMeanSquare() const noexcept { return meanSquare; }

private:
    /** A second-order section's coefficients, divided by a0 as JUCE keeps them. */
    struct Section
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    /** One channel's two sections' states (transposed direct form II). */
    struct KWeighting
    {
        float shelf1 = 0.0f, shelf2 = 0.0f, highPass1 = 0.0f, highPass2 = 0.0f;
    };

    void weighChunk (KWeighting& weighting, const float* samples, size_t length) noexcept;

    Section shelf, highPass;
    std::vector<KWeighting> channels;
    float meanSquare = 0.0f;
    double cellSum = 0.0;
    size_t cellCount = 0;
};

} // namespace cindral
