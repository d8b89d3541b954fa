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

    // The block is weighted in pieces through the filters' own block processing, which runs a
    // tight loop and, at the end of each piece, sets state values within 1e-8 of zero to zero.
    constexpr size_t kChunkSamples = 128;
}

void LoudnessMeter::prepare (double sampleRate, int numChannels)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto shelf = Coefficients::makeHighShelf (sampleRate, kShelfHz, kShelfQ,
                                                    juce::Decibels::decibelsToGain (kShelfGainDb));
    const auto highPass = Coefficients::makeHighPass (sampleRate, kHighPassHz, kHighPassQ);

    channels.resize ((size_t) juce::jmax (1, numChannels));
    for (auto& weighting : channels)
    {
        weighting.shelf.coefficients = new Coefficients (*shelf);
        weighting.highPass.coefficients = new Coefficients (*highPass);
    }
    reset();
}

void LoudnessMeter::reset()
{
    for (auto& weighting : channels)
    {
        weighting.shelf.reset();
        weighting.highPass.reset();
    }
    meanSquare = 0.0f;
    cellSum = 0.0;
    cellCount = 0;
}

void LoudnessMeter::measure (juce::dsp::AudioBlock<const float> block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), channels.size());
    const auto numSamples = block.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    std::array<float, kChunkSamples> weighted;
    float* weightedChannels[] { weighted.data() };

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        auto& weighting = channels[ch];
        const auto* data = block.getChannelPointer (ch);

        for (size_t start = 0; start < numSamples; start += kChunkSamples)
        {
            const auto length = juce::jmin (kChunkSamples, numSamples - start);
            std::copy (data + start, data + start + length, weighted.begin());

            juce::dsp::AudioBlock<float> chunk (weightedChannels, 1, length);
            const juce::dsp::ProcessContextReplacing<float> context (chunk);
            weighting.shelf.process (context);
            weighting.highPass.process (context);

            for (size_t i = 0; i < length; ++i)
                cellSum += (double) weighted[i] * (double) weighted[i];
        }
    }

    cellCount += numChannels * numSamples;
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
