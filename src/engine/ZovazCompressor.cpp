#include "engine/ZovazCompressor.h"

#include <algorithm>
#include <cmath>

namespace cindral
{

namespace
{
    constexpr float kDetectorHighPassHz = 120.0f;
    constexpr float kButterworthQ = 0.70710677f;
    constexpr double kRmsSeconds = 0.01;
    constexpr float kRmsToLevel = 1.2f;
    constexpr float kFloorDb = -100.0f;
    constexpr float kKneeWidthDb = 3.0f;

    constexpr float kLowestRatio = 2.0f;
    constexpr float kRatioRange = 8.0f;
    constexpr float kDeepestThresholdDb = -28.0f;
    constexpr float kMakeUpShare = 0.92f;

    constexpr double kSlowestAttackSeconds = 0.002;
    constexpr double kAttackSnapRangeSeconds = 0.0019;
    constexpr double kSlowestReleaseSeconds = 0.09;
    constexpr double kReleaseSnapRangeSeconds = 0.065;

    /** One-pole coefficient for a time constant; no time means no smoothing. */
    float smoothingCoefficient (double seconds, double sampleRate) noexcept
    {
        const auto samples = seconds * sampleRate;
        return samples > 0.0 ? (float) std::exp (-1.0 / samples) : 0.0f;
    }
}

void ZovazCompressor::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    rmsCoefficient = smoothingCoefficient (kRmsSeconds, sampleRate);

    const auto detectorCoefficients = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, kDetectorHighPassHz,
                                                                                         kButterworthQ);
    detectorFilters.resize ((size_t) std::max (0, numChannels));
    for (auto& filter : detectorFilters)
        filter.coefficients = detectorCoefficients;

    reset();
}

void ZovazCompressor::reset()
{
    for (auto& filter : detectorFilters)
        filter.reset();

    meanSquare = 0.0f;
    smoothedChangeDb = 0.0f;
    deepestChangeDb = 0.0f;
}

void ZovazCompressor::setZovazAndSnap (float amount, float snap)
{
    ratio = kLowestRatio + kRatioRange * amount;
    thresholdDb = kDeepestThresholdDb * amount;
    makeUpDb = -thresholdDb * (1.0f - 1.0f / ratio) * kMakeUpShare;

    attackCoefficient = smoothingCoefficient (kSlowestAttackSeconds - kAttackSnapRangeSeconds * snap, sampleRate);
    releaseCoefficient = smoothingCoefficient (kSlowestReleaseSeconds - kReleaseSnapRangeSeconds * snap, sampleRate);
}

void ZovazCompressor::process (juce::dsp::AudioBlock<float> block)
{
    auto deepest = 0.0f;

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        const auto peak = detectorPeak (block, i);
        meanSquare = (1.0f - rmsCoefficient) * peak * peak + rmsCoefficient * meanSquare;
        const auto level = std::max (kRmsToLevel * std::sqrt (meanSquare), peak);

        const auto target = targetChangeDb (juce::Decibels::gainToDecibels (level, kFloorDb));
        const auto coefficient = smoothedChangeDb > target ? attackCoefficient : releaseCoefficient;
        smoothedChangeDb = (1.0f - coefficient) * target + coefficient * smoothedChangeDb;
        deepest = std::min (deepest, smoothedChangeDb);

        const auto gain = juce::Decibels::decibelsToGain (smoothedChangeDb + makeUpDb, kFloorDb);
        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            block.getChannelPointer (channel)[i] *= gain;
    }

    deepestChangeDb = deepest;
}

float ZovazCompressor::detectorPeak (const juce::dsp::AudioBlock<float>& block, size_t sample) noexcept
{
    const auto numDetected = std::min (block.getNumChannels(), detectorFilters.size());

    auto peak = 0.0f;
    for (size_t channel = 0; channel < numDetected; ++channel)
        peak = std::max (peak, std::abs (detectorFilters[channel].processSample (block.getSample ((int) channel, (int) sample))));
    return peak;
}

float ZovazCompressor::targetChangeDb (float levelDb) const noexcept
{
    const auto over = levelDb - thresholdDb;
    const auto slope = 1.0f / ratio - 1.0f;
    const auto halfKnee = 0.5f * kKneeWidthDb;

    if (over <= -halfKnee)
        return 0.0f;
    if (over >= halfKnee)
        return slope * over;

    const auto intoKnee = over + halfKnee;
    return slope * intoKnee * intoKnee / (2.0f * kKneeWidthDb);
}

} // namespace cindral
