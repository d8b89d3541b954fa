#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace cindral
{

/** Branch-free forms of the curves the per-sample loops evaluate, each within 6e-7 of the exact
    function over the ranges below (the tests hold them to 1e-6), and the choices they are built
    from. Everything is plain arithmetic and bit masks with no library calls and no branches, so
    a loop over a block of them compiles to vector instructions. */
namespace fast
{
    namespace detail
    {
        constexpr float kLn2 = 0.69314718055994530942f;

        // Adding and subtracting 1.5 x 2^23 rounds a float of magnitude below 2^22 to a whole number.
        constexpr float kRoundingShift = 12582912.0f;

        constexpr std::int32_t kExponentBias = 127;
        constexpr int kMantissaBits = 23;
        constexpr std::int32_t kMantissaMask = (1 << kMantissaBits) - 1;
        constexpr std::int32_t kSqrtHalfBits = 0x3f3504f3; // 0.70710677f: mantissas are kept in [sqrt 0.5, sqrt 2)

        inline float fromBits (std::int32_t bits) noexcept
        {
            float value;
            std::memcpy (&value, &bits, sizeof (value));
            return value;
        }

        inline std::int32_t toBits (float value) noexcept
        {
            std::int32_t bits;
            std::memcpy (&bits, &value, sizeof (bits));
            return bits;
        }

        inline float roundToWhole (float x) noexcept
        {
            return (x + kRoundingShift) - kRoundingShift;
        }

        /** e^r for |r| <= ln2 / 2: the Taylor series to the 7th power, good to 5e-9 there. */
        inline float expOfReduced (float r) noexcept
        {
            auto power = 1.0f / 5040.0f;
            power = power * r + 1.0f / 720.0f;
            power = power * r + 1.0f / 120.0f;
            power = power * r + 1.0f / 24.0f;
            power = power * r + 1.0f / 6.0f;
            power = power * r + 0.5f;
            power = power * r + 1.0f;
            return power * r + 1.0f;
        }

        /** power x 2^whole, for a whole number in -126..127. */
        inline float timesPowerOfTwo (float power, float whole) noexcept
        {
            return power * fromBits (((std::int32_t) whole + kExponentBias) << kMantissaBits);
        }
    }

    constexpr float kLog2e = 1.44269504088896340736f;
    constexpr float kPi = 3.14159265358979323846f;
    constexpr float kHalfPi = 1.57079632679489661923f;

    /** condition ? ifTrue : ifFalse, with both already computed. A plain conditional that feeds
        further arithmetic keeps GCC from vectorising the loop (it will not if-convert floating
        point under its default trapping-math rules); a bit mask does not. */
    inline float select (bool condition, float ifTrue, float ifFalse) noexcept
    {
        using namespace detail;
        const auto mask = -(std::int32_t) condition;
        return fromBits ((toBits (ifTrue) & mask) | (toBits (ifFalse) & ~mask));
    }

    /** std::min and std::max, choice for choice (a NaN in a wins, a NaN in b loses). */
    inline float min (float a, float b) noexcept { return select (b < a, b, a); }
    inline float max (float a, float b) noexcept { return select (a < b, b, a); }
    inline float clamp (float x, float lowest, float highest) noexcept { return min (max (x, lowest), highest); }

    /** 2^x, relative error about 2e-7; x is held to -125..126, where the result stays a normal float. */
    inline float exp2 (float x) noexcept
    {
        using namespace detail;
        const auto held = clamp (x, -125.0f, 126.0f);
        const auto whole = roundToWhole (held);
        return timesPowerOfTwo (expOfReduced ((held - whole) * kLn2), whole);
    }

    /** e^x, relative error about 2e-7; x is held to -86..86, where the result stays a normal float. */
    inline float exp (float x) noexcept
    {
        using namespace detail;
        // ln2 split in two (Cody and Waite) so that x - n ln2 stays exact enough for every n in range.
        constexpr float kLn2High = 0.693359375f;
        constexpr float kLn2Low = -2.12194440e-4f;

        const auto held = clamp (x, -86.0f, 86.0f);
        const auto whole = roundToWhole (held * kLog2e);
        const auto reduced = (held - whole * kLn2High) - whole * kLn2Low;
        return timesPowerOfTwo (expOfReduced (reduced), whole);
    }

    /** tanh x, absolute error below 3e-7; exactly 0 at 0. */
    inline float tanh (float x) noexcept
    {
        // Beyond +-9 tanh is 1 to within half a float step.
        const auto e = exp (2.0f * clamp (x, -9.0f, 9.0f));
        return (e - 1.0f) / (e + 1.0f);
    }

    /** log2 x for a positive normal float, absolute error about 2e-7. */
    inline float log2 (float x) noexcept
    {
        using namespace detail;
        // x = m 2^k with m in [sqrt 0.5, sqrt 2), then log2 m from the series of atanh.
        const auto bits = toBits (x) - kSqrtHalfBits;
        const auto k = bits >> kMantissaBits;
        const auto m = fromBits ((bits & kMantissaMask) + kSqrtHalfBits);

        const auto s = (m - 1.0f) / (m + 1.0f);
        const auto s2 = s * s;
        constexpr float kTwoOverLn2 = 2.0f / kLn2;
        const auto series = 1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f))));
        return (float) k + kTwoOverLn2 * s * series;
    }

    /** sin x for |x| <= 3 pi / 2, absolute error below 2e-7; exactly 0 at 0. */
    inline float sin (float x) noexcept
    {
        // sin x = sign(x) sin(min(|x|, pi - |x|)) folds the argument into [-pi/2, pi/2].
        const auto magnitude = std::abs (x);
        const auto a = min (magnitude, kPi - magnitude);
        const auto a2 = a * a;

        // Taylor series to the 11th power: 6e-8 at pi / 2.
        auto series = -1.0f / 39916800.0f;
        series = series * a2 + 1.0f / 362880.0f;
        series = series * a2 - 1.0f / 5040.0f;
        series = series * a2 + 1.0f / 120.0f;
        series = series * a2 - 1.0f / 6.0f;
        series = series * a2 + 1.0f;
        return std::copysign (1.0f, x) * a * series;
    }

    /** cos x for |x| <= pi, absolute error below 3e-7. */
    inline float cos (float x) noexcept
    {
        return sin (kHalfPi - std::abs (x));
    }

    /** x^y for x >= 0 and 0 < y <= 1 (0 for x below the smallest normal float), relative error about 5e-7. */
    inline float pow (float x, float y) noexcept
    {
        constexpr float kSmallestNormal = 1.17549435e-38f;
        return select (x >= kSmallestNormal, exp2 (y * log2 (x)), 0.0f);
    }

    /** The level convention: 20 log10 of a gain, -100 dB for 0.00001 and below. */
    inline float gainToDecibels (float gain) noexcept
    {
        constexpr float kFloorDb = -100.0f;
        constexpr float kFloorGain = 1.0e-5f;
        constexpr float kDecibelsPerOctave = 6.0205999132796239f; // 20 log10 2
        return max (kFloorDb, kDecibelsPerOctave * log2 (max (gain, kFloorGain)));
    }

    /** The level convention: 10^(dB / 20), exactly 0 at -100 dB and below. */
    inline float decibelsToGain (float decibels) noexcept
    {
        constexpr float kFloorDb = -100.0f;
        constexpr float kNepersPerDecibel = 0.11512925464970229f; // ln(10) / 20
        return select (decibels > kFloorDb, exp (decibels * kNepersPerDecibel), 0.0f);
    }
} // namespace fast

} // namespace cindral
