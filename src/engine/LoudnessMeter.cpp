#include "engine/LoudnessMeter.h"

#include <algorithm>

namespace cindral
{

namespace
{
    constexpr float kShelfHz = 1681.974f;
    constexpr float kShelfQ = 0.70717525f;
    constexpr float kShelfGainDb = 3.999843853973347f;
    constexpr float kHighPassHz = 38.13547f;
    constexpr float kHighPassQ = 0.50032705f;

    // The block is weighted in pieces, and at the end of each piece state values within 1e-8 of
    // zero are set to zero: the samples are those of JUCE's IIR filters run over the same pieces.
    constexpr size_t kChunkSamples = 128;

    /** One step of a section, in the order of operations of JUCE's IIR filter. */
    template <typename Section>
    inline float step (const Section& s, float input, float& state1, float& state2) noexcept
    {
        const auto output = (input * s.b0) + state1;
        state1 = (input * s.b1) - (output * s.a1) + state2;
        state2 = (input * s.b2) - (output * s.a2);
        return output;
    }

    inline void snapToZero (float& value) noexcept
    {
        if (! (value < -1.0e-8f || value > 1.0e-8f))
            value = 0.0f;
    }
}

void LoudnessMeter::prepare (double sampleRate, int numChannels)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto sectionOf = [] (const Coefficients& coefficients)
    {
        const auto* c = coefficients.getRawCoefficients();
        return Section { c[0], c[1], c[2], c[3], c[4] };
    };

    shelf = sectionOf (*Coefficients::makeHighShelf (sampleRate, kShelfHz, kShelfQ,
                                                     juce::Decibels::decibelsToGain (kShelfGainDb)));
    highPass = sectionOf (*Coefficients::makeHighPass (sampleRate, kHighPassHz, kHighPassQ));

    channels.resize ((size_t) juce::jmax (1, numChannels));
    reset();
}

void LoudnessMeter::reset()
{
    std::fill (channels.begin(), channels.end(), KWeighting {});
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

    for (size_t ch = 0; ch < numChannels; ++ch)
    {
        const auto* data = block.getChannelPointer (ch);
        for (size_t start = 0; start < numSamples; start += kChunkSamples)
            weighChunk (channels[ch], data + start, juce::jmin (kChunkSamples, numSamples - start));
    }

    cellCount += numChannels * numSamples;
}

void LoudnessMeter::weighChunk (KWeighting& weighting, const float* samples, size_t length) noexcept
{
    auto s1 = weighting.shelf1, s2 = weighting.shelf2, h1 = weighting.highPass1, h2 = weighting.highPass2;

    for (size_t i = 0; i < length; ++i)
    {
        const auto weighted = step (highPass, step (shelf, samples[i], s1, s2), h1, h2);
        cellSum += (double) weighted * (double) weighted;
    }

    for (auto* state : { &s1, &s2, &h1, &h2 })
        snapToZero (*state);
    weighting = { s1, s2, h1, h2 };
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
