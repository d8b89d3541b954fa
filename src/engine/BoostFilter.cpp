/*
 * Applies a peak filter whose frequency and gain may move within a block. process designs the
 * coefficients once when both stand still, otherwise once per short chunk, and filters in place.
 * Only prepare and reset clear the section's state here, and prepare must come first to set the
 * sample rate the design uses.
 */
#include "engine/BoostFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cindral
{

namespace
{
    constexpr size_t kSweepChunkSamples = 32;
    constexpr float kLowestFrequencyHz = 20.0f;
    constexpr double kHighestFrequencyPerSampleRate = 0.45;
    constexpr float kLowestQ = 0.05f;

    // The tolerance is relative, about 0.00012 Hz at 1000 Hz, with a tiny absolute floor for
    // values near zero.
    bool sameFrequency (float a, float b) noexcept
    {
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
            || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
}

void BoostFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void BoostFilter::reset()
{
    section.reset();
}

void BoostFilter::process (juce::dsp::AudioBlock<float> block, float startHz, float endHz, float q, Glide gainDb)
{
    const auto numSamples = block.getNumSamples();
    // Also keeps the division by numSamples and the access to channel 0 below valid.
    if (numSamples == 0 || block.getNumChannels() == 0)
        return;

    const auto designQ = std::max (q, kLowestQ);

    if (sameFrequency (startHz, endHz) && gainDb.isSettled())
    {
        design (startHz, designQ, juce::Decibels::decibelsToGain (gainDb.start));
        filterRun (block);
        return;
    }

    for (size_t start = 0; start < numSamples; start += kSweepChunkSamples)
    {
        const auto length = std::min (kSweepChunkSamples, numSamples - start);
        // The middle of the chunk as a fraction of the block: 100 samples give chunks of 32, 32,
        // 32 and 4 at 0.16, 0.48, 0.80 and 0.98.
        const auto position = ((float) start + 0.5f * (float) length) / (float) numSamples;
        design (startHz + (endHz - startHz) * position, designQ, juce::Decibels::decibelsToGain (gainDb.at (position)));
        filterRun (block.getSubBlock (start, length));
    }
}

void BoostFilter::design (float frequencyHz, float q, float gain) noexcept
{
    // Keeps the centre below half the sample rate: at 48000 Hz the limit is 21600 Hz.
    const auto highestHz = (float) (kHighestFrequencyPerSampleRate * sampleRate);
    section.setCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (
        sampleRate, juce::jlimit (kLowestFrequencyHz, highestHz, frequencyHz), q, gain));
}

void BoostFilter::filterRun (juce::dsp::AudioBlock<float> run) noexcept
{
    // The section ends each run by setting state values of magnitude 1e-8 or less to 0, so a
    // decaying resonance never drifts into denormals.
    auto* left = run.getChannelPointer (0);
    // A mono run passes its one channel for both sides; channels past the second are not filtered.
    section.process (left, run.getNumChannels() > 1 ? run.getChannelPointer (1) : left, run.getNumSamples());
}

} // namespace cindral
