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

void LoudnessMeter::reset()
{
    shelf.reset();
    highPass.reset();
    meanSquare = 0.0f;
    cellSum = 0.0;
    cellCount = 0;
}

void LoudnessMeter::measure (juce::dsp::AudioBlock<const float> block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), (size_t) 2);
    const auto numSamples = block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    const auto stereo = numChannels == 2;
    const auto* left = block.getChannelPointer (0);
    const auto* right = stereo ? block.getChannelPointer (1) : left;
    for (size_t start = 0; start < numSamples; start += kPieceSamples)
        weighPiece (left + start, right + start, juce::jmin (kPieceSamples, numSamples - start), stereo);

    cellCount += numChannels * numSamples;
}

void LoudnessMeter::weighPiece (const float* left, const float* right, size_t length, bool stereo) noexcept
{
    std::array<float, kPieceSamples> weightedLeft, weightedRight;
    auto shelfPass = shelf, highPassPass = highPass;
    for (size_t i = 0; i < length; ++i)
        StereoSection::store (highPassPass.step (shelfPass.step (StereoSection::load (left, right, i))),
                              weightedLeft.data(), weightedRight.data(), i);

    shelfPass.snapToZero();
    highPassPass.snapToZero();
    shelf = shelfPass;
    highPass = highPassPass;

    const auto addSquares = [this, length] (const std::array<float, kPieceSamples>& weighted)
    {
        for (size_t i = 0; i < length; ++i)
            cellSum += (double) weighted[i] * (double) weighted[i];
    };

    addSquares (weightedLeft);
    if (stereo)
        addSquares (weightedRight);
}

void LoudnessMeter::completeCell (float weight) noexcept
{
    if (cellCount == 0)
        return;

    const auto cellMean = (float) (cellSum / (double) cellCount);
    meanSquare = cellMean * (1.0f - weight) + weight * meanSquare;
    cellSum = 0.0;
    cellCount = 0;
}

} // namespace cindral
