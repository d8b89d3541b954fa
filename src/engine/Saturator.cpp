#include "engine/Saturator.h"

#include "engine/FastMath.h"
#include "engine/Glide.h"

#include <algorithm>
#include <array>
#include <cmath>

// Processors with 256-bit vectors get a second compile of the shaping loops, chosen at load time.
#if defined (__x86_64__) && (defined (__GNUC__) || defined (__clang__))
 #define CINDRAL_EIGHT_LANE_SHAPING 1
#else
 #define CINDRAL_EIGHT_LANE_SHAPING 0
#endif

namespace cindral
{

namespace
{
    constexpr double kRampSecondsAtRampRate = 0.02;
    constexpr double kDcBlockerCornerHzAtRampRate = 5.0;

    constexpr float kDriveExponent = 1.2f;
    constexpr float kDriveRangeDb = 30.0f;
    constexpr float kDriveKneeDb = 18.0f;
    constexpr float kDriveHeadroomDb = 3.0f;

    constexpr float kFirstFadeStart = 0.35f;
    constexpr float kFirstFadeEnd = 0.45f;
    constexpr float kThirdFadeStart = 0.7f;
    constexpr float kThirdFadeEnd = 1.6f;

    constexpr float kWarmBias = 0.12f;
    constexpr float kSoftClipShare = 0.5f;
    constexpr float kHardClipShare = 0.5f;
    constexpr float kClipNegativeScale = 0.85f;
    constexpr float kClipNegativeRate = 0.7f;
    constexpr float kFoldSpan = 2.4f;
    constexpr float kFoldShare = 0.82f;
    constexpr float kRectifiedFoldShare = 0.18f;

    constexpr auto kHalfPi = juce::MathConstants<float>::halfPi;

    // The shaping works through the block in pieces whose drive gains fit on the stack.
    constexpr size_t kChunkSamples = 64;

    float fadeProgress (float value, float start, float end) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, (value - start) / (end - start));
    }

    // sin(t pi/2) is exact at both ends in single precision, cos(t pi/2) is not at t = 1;
    // fading out as a reversed fade in keeps a finished curve's weight at exactly 0.
    float fadeIn (float progress) noexcept   { return std::sin (progress * kHalfPi); }
    float fadeOut (float progress) noexcept  { return fadeIn (1.0f - progress); }

    // The curves use the fast forms, so that the shaping loop runs on vector instructions;
    // the offset comes from the same tanh, so silence stays exactly silent.
    const float kWarmOffset = fast::tanh (kWarmBias);

    // The curves are forced inline: a call per sample would keep the shaping loop scalar.

    /** Biased tanh, shifted to pass through 0: soft, with even harmonics. */
    forcedinline float warmCurve (float h) noexcept
    {
        return fast::tanh (h + kWarmBias) - kWarmOffset;
    }

    /** Asymmetric exponential clip blended with a hard clip. */
    forcedinline float clipCurve (float h) noexcept
    {
        const auto positive = h > 0.0f;
        const auto decay = fast::exp (fast::select (positive, -h, kClipNegativeRate * h));
        const auto softClipped = fast::select (positive, 1.0f - decay, -kClipNegativeScale * (1.0f - decay));
        return kSoftClipShare * softClipped + kHardClipShare * fast::clamp (h, -1.0f, 1.0f);
    }

    /** A sine folded over a tanh-limited argument, partly rectified. */
    forcedinline float foldCurve (float h) noexcept
    {
        const auto folded = fast::sin (kFoldSpan * fast::tanh (h / kFoldSpan) * kHalfPi);
        return kFoldShare * folded + kRectifiedFoldShare * std::abs (folded);
    }

    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    // One loop per combination of active curves: a curve whose weight is 0 costs nothing and
    // the per-sample loop, whose samples are independent, carries no test and runs on vector
    // instructions.
    template <bool useWarm, bool useClip, bool useFold>
    forcedinline void shapeSamples (float* samples, const float* driveGains, size_t length,
                                    Saturator::CurveWeights weights) noexcept
    {
        for (size_t i = 0; i < length; ++i)
        {
            const auto h = driveGains[i] * samples[i];
            auto y = 0.0f;
            if constexpr (useWarm) y += weights.a * warmCurve (h);
            if constexpr (useClip) y += weights.b * clipCurve (h);
            if constexpr (useFold) y += weights.c * foldCurve (h);
            samples[i] = y;
        }
    }

    using ChunkShaper = void (*) (float*, const float*, size_t, Saturator::CurveWeights) noexcept;
    using ShaperTable = std::array<ChunkShaper, 8>;

    template <template <bool, bool, bool> class Shaper>
    constexpr ShaperTable shaperTable() noexcept
    {
        return { Shaper<false, false, false>::shape, Shaper<true, false, false>::shape,
                 Shaper<false, true, false>::shape,  Shaper<true, true, false>::shape,
                 Shaper<false, false, true>::shape,  Shaper<true, false, true>::shape,
                 Shaper<false, true, true>::shape,   Shaper<true, true, true>::shape };
    }

    template <bool useWarm, bool useClip, bool useFold>
    struct FourLaneShaper
    {
        static void shape (float* samples, const float* driveGains, size_t length,
                           Saturator::CurveWeights weights) noexcept
        {
            shapeSamples<useWarm, useClip, useFold> (samples, driveGains, length, weights);
        }
    };

    constexpr auto kFourLaneShapers = shaperTable<FourLaneShaper>();

   #if CINDRAL_EIGHT_LANE_SHAPING
    // The same loops compiled for eight lanes, for processors that have them. The curves are
    // plain IEEE arithmetic and bit masks without fused multiply-adds, so every lane gives the
    // bits the four-lane loop gives.
    template <bool useWarm, bool useClip, bool useFold>
    struct EightLaneShaper
    {
        [[gnu::target ("avx2")]] static void shape (float* samples, const float* driveGains, size_t length,
                                                    Saturator::CurveWeights weights) noexcept
        {
            shapeSamples<useWarm, useClip, useFold> (samples, driveGains, length, weights);
        }
    };

    constexpr auto kEightLaneShapers = shaperTable<EightLaneShaper>();
   #else
    constexpr auto kEightLaneShapers = kFourLaneShapers; // never chosen: no processor here has eight lanes
   #endif

    ChunkShaper shaperFor (const Saturator::CurveWeights& weights, bool eightLanes) noexcept
    {
        const auto index = (weights.a > 0.0f ? 1u : 0u) | (weights.b > 0.0f ? 2u : 0u) | (weights.c > 0.0f ? 4u : 0u);
        return (eightLanes ? kEightLaneShapers : kFourLaneShapers)[index];
    }

    /** The curves' weights and shaping loop for the zovaz amount where its ramp stands; worked
        out again only when the amount has moved, so a settled amount costs nothing per chunk. */
    class CurveChoice
    {
    public:
        CurveChoice (float amount, bool useEightLanes) noexcept : eightLanes (useEightLanes) { choose (amount); }

        void follow (float amount) noexcept
        {
            if (amount != chosenAmount)
                choose (amount);
        }

        void shape (float* samples, const float* driveGains, size_t length) const noexcept
        {
            shaper (samples, driveGains, length, weights);
        }

    private:
        void choose (float amount) noexcept
        {
            chosenAmount = amount;
            weights = Saturator::curveWeights (amount);
            shaper = shaperFor (weights, eightLanes);
        }

        bool eightLanes = false;
        float chosenAmount = 0.0f;
        Saturator::CurveWeights weights;
        ChunkShaper shaper = nullptr;
    };

    /** Drives, shapes and DC-blocks N channels (one, or a stereo pair) with one walk of the drive
        ramp, the curves following the amount's glide chunk by chunk. The DC blockers run side by
        side: each waits on its own previous output, and two independent recursions overlap in
        the processor where one alone would stall. */
    template <size_t N, typename DcBlockerState>
    void shapeChannels (const std::array<float*, N>& channels, const std::array<DcBlockerState*, N>& dcBlockers,
                        size_t numSamples, Ramp drive, Glide curveAmount, float dcBlockerCoefficient,
                        bool eightLanes) noexcept
    {
        std::array<float, N> lastInputs, lastOutputs;
        for (size_t k = 0; k < N; ++k)
        {
            lastInputs[k] = dcBlockers[k]->previousInput;
            lastOutputs[k] = dcBlockers[k]->previousOutput;
        }

        CurveChoice curves (curveAmount.start, eightLanes);
        std::array<float, kChunkSamples> driveGains;
        for (size_t start = 0; start < numSamples; start += kChunkSamples)
        {
            const auto length = std::min (kChunkSamples, numSamples - start);

            curves.follow (curveAmount.at ((float) start / (float) numSamples));

            for (size_t i = 0; i < length; ++i)
                driveGains[i] = drive.getNextValue();

            for (auto* channel : channels)
                curves.shape (channel + start, driveGains.data(), length);

            for (size_t i = start; i < start + length; ++i)
            {
                for (size_t k = 0; k < N; ++k)
                {
                    const auto shaped = channels[k][i];
                    const auto blocked = shaped - lastInputs[k] + dcBlockerCoefficient * lastOutputs[k];
                    lastInputs[k] = shaped;
                    lastOutputs[k] = blocked;
                    channels[k][i] = blocked;
                }
            }
        }

        for (size_t k = 0; k < N; ++k)
        {
            dcBlockers[k]->previousInput = lastInputs[k];
            dcBlockers[k]->previousOutput = lastOutputs[k];
        }
    }

    float driveGain (float amount) noexcept
    {
        return juce::Decibels::decibelsToGain (Saturator::driveDb (amount));
    }
}

float Saturator::driveDb (float amount) noexcept
{
    const auto linearDb = kDriveRangeDb * std::pow (juce::jlimit (0.0f, 1.0f, amount), kDriveExponent);
    if (linearDb <= kDriveKneeDb)
        return linearDb;

    return kDriveKneeDb + kDriveHeadroomDb * std::tanh ((linearDb - kDriveKneeDb) / kDriveHeadroomDb);
}

Saturator::CurveWeights Saturator::curveWeights (float amount) noexcept
{
    const auto a = juce::jlimit (0.0f, 1.0f, amount);
    const auto secondOverFirst = fadeProgress (a, kFirstFadeStart, kFirstFadeEnd);
    const auto third = fadeProgress (a, kThirdFadeStart, kThirdFadeEnd);

    return { fadeOut (secondOverFirst) * fadeOut (third),
             fadeIn (secondOverFirst) * fadeOut (third),
             fadeIn (third) };
}

bool Saturator::hasEightLanes() noexcept
{
   #if CINDRAL_EIGHT_LANE_SHAPING
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
   #else
    return false;
   #endif
}

void Saturator::prepare (double rampRate, int numChannels, VectorLanes lanes)
{
    shapeEightLanes = lanes == VectorLanes::widest && hasEightLanes();

    zovazRamp.reset (rampRate, kRampSecondsAtRampRate);
    driveRamp.reset (rampRate, kRampSecondsAtRampRate);
    dcBlockers.assign ((size_t) std::max (0, numChannels), {});

    const auto cornerRadiansPerSecond = juce::MathConstants<double>::twoPi * kDcBlockerCornerHzAtRampRate;
    dcBlockerCoefficient = (float) (1.0 - cornerRadiansPerSecond / std::max (rampRate, 1.0));

    setRampsWithoutRamping();
}

void Saturator::reset()
{
    std::fill (dcBlockers.begin(), dcBlockers.end(), DcBlockerState {});
    setRampsWithoutRamping();
}

void Saturator::setRampsWithoutRamping() noexcept
{
    zovazRamp.setCurrentAndTargetValue (zovaz);
    driveRamp.setCurrentAndTargetValue (driveGain (zovaz));
    curvesChosenFor = zovaz;
}

void Saturator::setZovaz (float amount)
{
    zovaz = amount;
}

void Saturator::process (juce::dsp::AudioBlock<float> oversampledBlock)
{
    const auto numSamples = oversampledBlock.getNumSamples();
    const auto numChannels = std::min (oversampledBlock.getNumChannels(), dcBlockers.size());

    zovazRamp.setTargetValue (zovaz);
    driveRamp.setTargetValue (driveGain (zovaz));

    // The crossfade is chosen where the amount's ramp stands at a block's start, and glides
    // there from the previous block's choice instead of switching at the boundary.
    const Glide curveAmount (curvesChosenFor, zovazRamp.getCurrentValue());
    curvesChosenFor = curveAmount.end;

    // Each pair of channels walks its own copy of the drive ramp, so all channels see the same
    // drive sequence; the ramps themselves then step over the whole block.
    for (size_t first = 0; first < numChannels; first += 2)
    {
        auto* firstChannel = oversampledBlock.getChannelPointer (first);
        if (first + 1 < numChannels)
            shapeChannels<2, DcBlockerState> ({ firstChannel, oversampledBlock.getChannelPointer (first + 1) },
                                              { &dcBlockers[first], &dcBlockers[first + 1] },
                                              numSamples, driveRamp, curveAmount, dcBlockerCoefficient, shapeEightLanes);
        else
            shapeChannels<1, DcBlockerState> ({ firstChannel }, { &dcBlockers[first] },
                                              numSamples, driveRamp, curveAmount, dcBlockerCoefficient, shapeEightLanes);
    }

    driveRamp.skip ((int) numSamples);
    zovazRamp.skip ((int) numSamples);
}

} // namespace cindral
