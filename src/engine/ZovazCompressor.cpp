/*
 * Turns the louder channel's level into a gain change in dB and multiplies the block by it in
 * place. prepare must come before setZovazAndSnap, and a new sample rate needs both, because the
 * attack and release coefficients are computed in the setter. process works in chunks of up to 64
 * samples: detect, compute the target, smooth, add make-up, apply. The filter state, mean square
 * and smoothed change carry over from chunk to chunk and block to block, so the chunk borders
 * leave no step.
 */
#include "engine/ZovazCompressor.h"

#include "engine/FastMath.h"
#include "engine/HighPassDesign.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cindral
{

namespace
{
    constexpr float kDetectorHighPassHz = 120.0f;
    constexpr double kRmsSeconds = 0.01;
    // Holds the level up between the peaks of a wave: a sine of amplitude 1 has an RMS near 0.707,
    // so the level stays near 0.85 while the waveform crosses zero.
    constexpr float kRmsToLevel = 1.2f;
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
        // 0.01 s at 48 kHz is 480 samples, giving exp(-1/480), about 0.998. A negative time would
        // give a factor above 1 and a smoother that grows, so it yields 0 as well.
        const auto samples = seconds * sampleRate;
        return samples > 0.0 ? (float) std::exp (-1.0 / samples) : 0.0f;
    }
}

void ZovazCompressor::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    rmsCoefficient = smoothingCoefficient (kRmsSeconds, sampleRate);
    // makeHighPass allocates its coefficient object, so this belongs in prepare and not in the
    // audio path.
    detectorFilter.setCoefficients (*juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, kDetectorHighPassHz,
                                                                                       highpass::kButterworthQ));
    reset();
}

void ZovazCompressor::reset()
{
    detectorFilter.reset();

    meanSquare = 0.0f;
    smoothedChangeDb = 0.0f;
    deepestChangeDb = 0.0f;
}

void ZovazCompressor::setZovazAndSnap (Glide amount, float snap)
{
    const auto thresholdFor = [] (float r) { return kDeepestThresholdDb * r; };
    const auto ratioFor = [] (float r) { return kLowestRatio + kRatioRange * r; };
    const auto slopeFor = [&] (float r) { return 1.0f / ratioFor (r) - 1.0f; };
    // Gives back 92% of the reduction a 0 dB level gets. At amount 1 the threshold is -28 dB and
    // the ratio 10, so the reduction is 25.2 dB and the make-up about 23.2 dB.
    const auto makeUpFor = [&] (float r) { return -thresholdFor (r) * (1.0f - 1.0f / ratioFor (r)) * kMakeUpShare; };

    // The curves are evaluated just at the block's two ends; process asks the glides for the
    // values between.
    thresholdDb = { thresholdFor (amount.start), thresholdFor (amount.end) };
    slope = { slopeFor (amount.start), slopeFor (amount.end) };
    makeUpDb = { makeUpFor (amount.start), makeUpFor (amount.end) };

    // Snap 0 to 1 takes the attack from 2 ms to 0.1 ms and the release from 90 ms to 25 ms.
    attackCoefficient = smoothingCoefficient (kSlowestAttackSeconds - kAttackSnapRangeSeconds * snap, sampleRate);
    releaseCoefficient = smoothingCoefficient (kSlowestReleaseSeconds - kReleaseSnapRangeSeconds * snap, sampleRate);
}

void ZovazCompressor::process (juce::dsp::AudioBlock<float> block)
{
    // Each chunk runs in passes: the recursive detector and smoother step sample by sample,
    // the level and gain conversions between them run over whole arrays.
    std::array<float, kChunkSamples> levels, changes;
    auto deepest = 0.0f;
    const auto numSamples = block.getNumSamples();
    // The floor of 1 avoids a division by zero on an empty block, which then reports a change of 0
    // dB.
    const auto positionPerSample = 1.0f / (float) std::max (numSamples, (size_t) 1);

    for (size_t start = 0; start < numSamples; start += kChunkSamples)
    {
        const auto length = std::min (kChunkSamples, numSamples - start);
        auto chunk = block.getSubBlock (start, length);

        // The index goes through int on its way to float: that converts in vector registers,
        // an unsigned 64-bit one does not.
        const auto chunkPosition = (float) start * positionPerSample;
        const auto positionAt = [&] (size_t i) { return chunkPosition + (float) (int) i * positionPerSample; };

        // Must run before the multiply below, which overwrites the samples the detector reads.
        detectLevels (chunk, levels.data());

        for (size_t i = 0; i < length; ++i)
            changes[i] = targetChangeDb (fast::gainToDecibels (levels[i]), thresholdDb.at (positionAt (i)),
                                         slope.at (positionAt (i)));

        deepest = std::min (deepest, smoothChanges (changes.data(), length));

        // Make-up joins after the smoothing, so attack and release do not delay it and the
        // reported reduction leaves it out.
        for (size_t i = 0; i < length; ++i)
            changes[i] = fast::decibelsToGain (changes[i] + makeUpDb.at (positionAt (i)));

        // One gain curve for all channels keeps their balance.
        for (size_t channel = 0; channel < chunk.getNumChannels(); ++channel)
            juce::FloatVectorOperations::multiply (chunk.getChannelPointer (channel), changes.data(), (int) length);
    }

    deepestChangeDb = deepest;
}

void ZovazCompressor::detectLevels (const juce::dsp::AudioBlock<float>& chunk, float* levels) noexcept
{
    const auto length = chunk.getNumSamples();
    const auto followLevel = [this, levels] (size_t i, float peak)
    {
        meanSquare = (1.0f - rmsCoefficient) * peak * peak + rmsCoefficient * meanSquare;
        levels[i] = std::max (kRmsToLevel * std::sqrt (meanSquare), peak);
    };

    // Without channels the detector hears silence, and its RMS falls as it would.
    if (chunk.getNumChannels() == 0)
    {
        for (size_t i = 0; i < length; ++i)
            followLevel (i, 0.0f);
        return;
    }

    const auto* left = chunk.getChannelPointer (0);
    const auto* right = chunk.getNumChannels() > 1 ? chunk.getChannelPointer (1) : left;

    // A mono chunk fills both lanes alike, so the larger of the two is its own magnitude.
    auto filter = detectorFilter;
    // The loop steps a local copy of the filter; without the write-back at the end, the next chunk
    // would resume from old state.
    for (size_t i = 0; i < length; ++i)
    {
        const auto detected = filter.step (StereoSection::load (left, right, i));
        // The argument order matters: std::max keeps its first argument when the second is NaN, so
        // a NaN lane does not reach the mean square.
        followLevel (i, std::max (std::max (0.0f, std::abs (detected.get (0))), std::abs (detected.get (1))));
    }

    // State values within 1e-8 of zero go to zero at the end of each chunk.
    filter.snapToZero();
    detectorFilter = filter;
}

float ZovazCompressor::smoothChanges (float* targetsToSmoothed, size_t length) noexcept
{
    auto deepest = 0.0f;
    for (size_t i = 0; i < length; ++i)
    {
        const auto target = targetsToSmoothed[i];
        // Changes are negative, so a target below the current value means more reduction and takes
        // the attack; a target above it takes the release.
        const auto coefficient = smoothedChangeDb > target ? attackCoefficient : releaseCoefficient;
        smoothedChangeDb = (1.0f - coefficient) * target + coefficient * smoothedChangeDb;
        deepest = std::min (deepest, smoothedChangeDb);
        targetsToSmoothed[i] = smoothedChangeDb;
    }
    return deepest;
}

float ZovazCompressor::targetChangeDb (float levelDb, float thresholdDb, float slope) noexcept
{
    const auto over = levelDb - thresholdDb;
    const auto halfKnee = 0.5f * kKneeWidthDb;

    const auto intoKnee = over + halfKnee;
    // The parabola meets both neighbours. At 1.5 dB over it gives slope * 9 / 6, the same as slope
    // * 1.5, and at -1.5 dB it gives 0. Exactly at the threshold, a slope of -0.5 gives about
    // -0.19 dB.
    const auto inKnee = slope * intoKnee * intoKnee / (2.0f * kKneeWidthDb);
    return fast::select (over <= -halfKnee, 0.0f, fast::select (over >= halfKnee, slope * over, inKnee));
}

} // namespace cindral
