#pragma once

#include "engine/StereoSection.h"

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** K-weighted mean square (the broadcast loudness pre-filter and RLB high-pass), averaged
    across one or two channels and smoothed cell by cell: a cell's samples may arrive in several
    runs, and only a completed cell moves the average. */
class LoudnessMeter
{
public:
    void prepare (double sampleRate);
    void reset();

    /** Adds the block's weighted samples to the current cell. */
    void measure (juce::dsp::AudioBlock<const float> block) noexcept;

    /** Both meters' measure in one pass, the second signal's channels in the lanes beside the
        first's: the same sums as two measure calls, in about the time of one. The meters are
        prepared at one rate and the blocks are of one length. */
    static void measureTogether (LoudnessMeter& first, juce::dsp::AudioBlock<const float> firstBlock,
                                 LoudnessMeter& second, juce::dsp::AudioBlock<const float> secondBlock) noexcept;

    /** Folds the cell's mean into the running mean square, keeping `weight` of the past. */
    void completeCell (float weight) noexcept;

    float getMeanSquare() const noexcept { return meanSquare; }

    /** The weighted squares added to the current cell so far. */
    double getCellSum() const noexcept { return cellSum; }

private:
    /** One or two channels of a block, a mono one read as both sides. */
    struct Channels
    {
        explicit Channels (juce::dsp::AudioBlock<const float> block) noexcept;

        const float* left = nullptr;
        const float* right = nullptr;
        size_t count = 0;
    };

    void weighPiece (const Channels& channels, size_t start, size_t length) noexcept;
    void addSquares (const float* left, const float* right, size_t length, size_t numChannels) noexcept;

    StereoSection shelf, highPass;
    float meanSquare = 0.0f;
    double cellSum = 0.0;
    size_t cellCount = 0;
};

} // namespace cindral
