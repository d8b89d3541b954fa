/*
 * Weights a signal with a shelf and then a high-pass, and keeps a smoothed mean of its squares.
 * Samples pass through both filters in pieces, their squares gather in cellSum, and cellCount
 * tracks how many were added. completeCell turns the two into a mean, blends it into meanSquare
 * and starts the next cell. Filter state carries on across pieces and cells, so prepare must come
 * first and blocks must arrive in stream order.
 */
#include "engine/LoudnessMeter.h"

#include <array>

namespace cindral
{

namespace
{
    constexpr float kShelfHz = 1681.974f;
    constexpr float kShelfQ = 0.70717525f;
    constexpr float kShelfGainDb = 3.999843853973347f;
    constexpr float kHighPassHz = 38.13547f;
    constexpr float kHighPassQ = 0.50032705f;

    // The block is weighted in pieces: each piece's sum of squares takes the left channel's
    // samples, then the right's, and the filters set state values within 1e-8 of zero to zero
    // at the end of each piece, as JUCE's filters do at the end of each call.
    constexpr size_t kPieceSamples = 128;
}

void LoudnessMeter::prepare (double sampleRate)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    shelf.setCoefficients (*Coefficients::makeHighShelf (sampleRate, kShelfHz, kShelfQ,
                                                         juce::Decibels::decibelsToGain (kShelfGainDb)));
    highPass.setCoefficients (*Coefficients::makeHighPass (sampleRate, kHighPassHz, kHighPassQ));
    reset();
}

// Drops an unfinished cell along with the filter state and the average; the coefficients stay.
void LoudnessMeter::reset()
{
    shelf.reset();
    highPass.reset();
    meanSquare = 0.0f;
    cellSum = 0.0;
    cellCount = 0;
}

LoudnessMeter::Channels::Channels (juce::dsp::AudioBlock<const float> block) noexcept
    : count (juce::jmin (block.getNumChannels(), (size_t) 2))
{
    if (count == 0)
        return;

    left = block.getChannelPointer (0);
    // A mono signal fills both lanes, but addSquares takes the right lane only when the count is
    // 2, so nothing is counted twice.
    right = count == 2 ? block.getChannelPointer (1) : left;
}

void LoudnessMeter::measure (juce::dsp::AudioBlock<const float> block) noexcept
{
    const Channels channels (block);
    const auto numSamples = block.getNumSamples();
    if (channels.count == 0)
        return;

    for (size_t start = 0; start < numSamples; start += kPieceSamples)
        weighPiece (channels, start, juce::jmin (kPieceSamples, numSamples - start));

    // Counts samples over all channels, which makes the cell's mean an average across them: 480
    // stereo samples add 960.
    cellCount += channels.count * numSamples;
}

void LoudnessMeter::measureTogether (LoudnessMeter& first, juce::dsp::AudioBlock<const float> firstBlock,
                                     LoudnessMeter& second, juce::dsp::AudioBlock<const float> secondBlock) noexcept
{
    jassert (firstBlock.getNumSamples() == secondBlock.getNumSamples());
    const Channels a (firstBlock), b (secondBlock);
    // With an empty block on either side there is nothing to pair, so each meter measures alone
    // and the empty one returns unchanged.
    if (a.count == 0 || b.count == 0)
    {
        first.measure (firstBlock);
        second.measure (secondBlock);
        return;
    }

    // The shorter length bounds the reads where the assertion is compiled out.
    const auto numSamples = juce::jmin (firstBlock.getNumSamples(), secondBlock.getNumSamples());
    std::array<std::array<float, kPieceSamples>, 4> weighted;
    for (size_t start = 0; start < numSamples; start += kPieceSamples)
    {
        const auto length = juce::jmin (kPieceSamples, numSamples - start);
        // The joined filters are temporaries holding both meters' state. They are split back after
        // each piece, or the next piece would start from stale state.
        auto shelf = first.shelf.joinedWith (second.shelf), highPass = first.highPass.joinedWith (second.highPass);
        for (size_t i = 0; i < length; ++i)
        {
            const auto lanes = highPass.step (shelf.step (StereoSection::load (a.left + start, a.right + start,
                                                                               b.left + start, b.right + start, i)));
            for (size_t lane = 0; lane < weighted.size(); ++lane)
                weighted[lane][i] = lanes.get (lane);
        }

        // Snapping comes before the split, at the same 128-sample spacing as in weighPiece, so
        // both routes carry the same state forward.
        shelf.snapToZero();
        highPass.snapToZero();
        shelf.splitInto (first.shelf, second.shelf);
        highPass.splitInto (first.highPass, second.highPass);

        first.addSquares (weighted[0].data(), weighted[1].data(), length, a.count);
        second.addSquares (weighted[2].data(), weighted[3].data(), length, b.count);
    }

    first.cellCount += a.count * numSamples;
    second.cellCount += b.count * numSamples;
}

void LoudnessMeter::weighPiece (const Channels& channels, size_t start, size_t length) noexcept
{
    std::array<float, kPieceSamples> weightedLeft, weightedRight;
    // Filtering runs on copies; the members take the new state only when the piece is done.
    auto shelfPass = shelf, highPassPass = highPass;
    for (size_t i = 0; i < length; ++i)
        StereoSection::store (highPassPass.step (shelfPass.step (StereoSection::load (channels.left + start, channels.right + start, i))),
                              weightedLeft.data(), weightedRight.data(), i);

    shelfPass.snapToZero();
    highPassPass.snapToZero();
    shelf = shelfPass;
    highPass = highPassPass;

    addSquares (weightedLeft.data(), weightedRight.data(), length, channels.count);
}

void LoudnessMeter::addSquares (const float* left, const float* right, size_t length, size_t numChannels) noexcept
{
    // Channel after channel, in the order a meter of each channel in turn would add them.
    const auto addChannel = [this, length] (const float* weighted)
    {
        for (size_t i = 0; i < length; ++i)
            cellSum += (double) weighted[i] * (double) weighted[i];
    };

    addChannel (left);
    if (numChannels == 2)
        addChannel (right);
}

// A weight of 0 replaces the average and 1 leaves it as it was. With weight 0.9, a cell mean of
// 0.5 and an average of 0.1 give 0.05 + 0.09 = 0.14.
void LoudnessMeter::completeCell (float weight) noexcept
{
    // An empty cell would divide by zero; the average stays as it is instead.
    if (cellCount == 0)
        return;

    const auto cellMean = (float) (cellSum / (double) cellCount);
    meanSquare = cellMean * (1.0f - weight) + weight * meanSquare;
    cellSum = 0.0;
    cellCount = 0;
}

} // namespace cindral
