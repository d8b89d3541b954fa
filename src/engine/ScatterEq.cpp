/*
 * Draws five peak filters from a seed and runs a block through them in series. update() turns the
 * control values into a seed and an amount and marks them dirty when they change; design() then
 * redraws the bands through drawBand() and overwrites the coefficients that the channels share.
 * process() needs prepare() first, which creates those coefficients and a filter for each channel.
 */
#include "engine/ScatterEq.h"

#include <cstdint>

namespace cindral
{

namespace
{
    constexpr float kAmountThreshold = 0.0001f;
    constexpr float kLowestBandHz = 80.0f;
    constexpr double kBandSpanRatio = 100.0;
    constexpr float kMaxGainDb = 24.0f;
    constexpr float kGainCurve = 1.4f;
    constexpr float kMinQ = 0.7f;
    constexpr float kQSpan = 2.3f;
    constexpr float kMinFilterHz = 20.0f;
    constexpr double kMaxFilterFractionOfRate = 0.45;

    constexpr std::uint32_t kSeedStride = 0x9E3779B1u;
    constexpr std::uint32_t kBandStride = 0x91C35F65u;
    constexpr std::uint32_t kGainDrawOffset = 0x85EBCA77u;
    constexpr std::uint32_t kSignDrawOffset = 0x0BD794EEu;

    // All arithmetic wraps modulo 2^32 so that a seed draws the same bands on every platform.
    std::uint32_t avalanche (std::uint32_t x) noexcept
    {
        x ^= x >> 15;
        x *= 0x85EBCA77u;
        x ^= x >> 13;
        x *= 0xC2B2AE3Du;
        x ^= x >> 16;
        return x;
    }

    float uniformDraw (std::uint32_t x) noexcept
    {
        // Keeps 24 bits, which a float holds exactly, so the result can be 0 but stays below 1:
        // the largest is 16777215 / 16777216.
        return (float) (avalanche (x) & 0xFFFFFFu) / 16777216.0f;
    }
}

// The fifth root of 100 is about 2.51, so band 0 lies between 80 and 201 Hz and band 4 between
// 3185 and 8000 Hz. A depth of 0.5 at full amount gives 0.5^1.4 * 24, about 9.1 dB of boost or
// cut, and a Q of 1.85.
ScatterEq::BandShape ScatterEq::drawBand (int seedValue, int bandIndex, float bandAmount) noexcept
{
    const auto base = (std::uint32_t) seedValue * kSeedStride + (std::uint32_t) bandIndex * kBandStride;
    const auto position = uniformDraw (base);
    const auto depth = uniformDraw (base + kGainDrawOffset);
    const auto signDraw = uniformDraw (base + kSignDrawOffset);

    // Band k falls log-uniformly inside the k-th fifth of the two decades above 80 Hz.
    const auto freqHz = kLowestBandHz * (float) std::pow (kBandSpanRatio, ((double) bandIndex + position) / kNumBands);
    const auto sign = signDraw < 0.5f ? -1.0f : 1.0f;
    const auto gainDb = std::pow (depth, kGainCurve) * sign * kMaxGainDb * bandAmount;

    // The same draw sets the depth and the width: deeper bands are always narrower.
    return { freqHz, gainDb, kMinQ + kQSpan * depth };
}

void ScatterEq::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;

    for (auto& band : bands)
    {
        // A flat second-order filter, created once: design() only writes into an object that
        // already exists.
        if (band.coefficients == nullptr)
            band.coefficients = new Coefficients (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

        band.filters.resize ((size_t) juce::jmax (1, numChannels));
        for (auto& filter : band.filters)
            filter.coefficients = band.coefficients;
    }

    design();
    reset();
}

void ScatterEq::reset()
{
    for (auto& band : bands)
        for (auto& filter : band.filters)
            filter.reset();
}

void ScatterEq::update (float scatterOn, float scatterAmount, float scatterSeed)
{
    const auto newSeed = (int) std::lround (scatterSeed);
    if (newSeed != seed)
    {
        seed = newSeed;
        dirty = true;
    }

    const auto newAmount = scatterOn >= 0.5f ? juce::jlimit (0.0f, 1.0f, scatterAmount / 100.0f) : 0.0f;
    // The comparison is with the amount last accepted, so small moves add up until they count.
    // Switching off counts from any amount that process() would filter, as both use the same
    // threshold.
    if (std::abs (newAmount - amount) > kAmountThreshold)
    {
        amount = newAmount;
        dirty = true;
    }

    if (dirty)
        design();
}

void ScatterEq::design()
{
    // Drawn bands end at 8000 Hz, so this ceiling only bites at sample rates below about 17.8 kHz,
    // where it keeps the centre under half the rate.
    const auto highestFilterHz = (float) (kMaxFilterFractionOfRate * sampleRate);

    for (int k = 0; k < kNumBands; ++k)
    {
        auto& band = bands[(size_t) k];
        const auto shape = drawBand (seed, k, amount);

        // The channels' filters share this object, so writing it in place updates them all
        // without allocating on the audio thread.
        if (band.coefficients != nullptr)
            *band.coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (
                sampleRate, juce::jlimit (kMinFilterHz, highestFilterHz, shape.freqHz), shape.q,
                juce::Decibels::decibelsToGain (shape.gainDb));
    }

    dirty = false;
}

void ScatterEq::process (juce::dsp::AudioBlock<float> block)
{
    if (amount <= kAmountThreshold)
        return;

    for (auto& band : bands)
    {
        // Channels beyond those prepared pass through unfiltered.
        const auto numChannels = juce::jmin (block.getNumChannels(), band.filters.size());
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto channelBlock = block.getSingleChannelBlock (ch);
            band.filters[ch].process (juce::dsp::ProcessContextReplacing<float> (channelBlock));
        }
    }
}

} // namespace cindral
