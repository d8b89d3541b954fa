/*
 * Holds the fast math functions against the standard library in two ways. Where an approximation
 * is allowed, a table of curves goes through largestError, which gives one worst-case figure per
 * curve to compare with a single tolerance. Where a nearly right answer is not enough, as at
 * silence, unity gain, signed zeros or NaN, the tests ask for exact equality. The tests share
 * constants and that helper but no state, so their order does not matter.
 */
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace cindral
{
namespace
{

constexpr double kTolerance = 1e-6;
constexpr double kPi = 3.14159265358979323846;

/** Largest error of a fast form against the exact function, in double, over evenly spaced
    points. Relative errors divide by the exact value; the others by it only where it exceeds 1,
    as a float's own precision is relative there. */
double largestError (const std::function<float (float)>& fast, const std::function<double (double)>& exact,
                     double from, double to, bool relative)
{
    // The odd count puts a point on both ends and on the middle, so a range such as -20 to 20 is
    // also measured at exactly 0, with points 0.0002 apart.
    constexpr int kPoints = 200001;
    double largest = 0.0;
    for (int i = 0; i < kPoints; ++i)
    {
        // Rounding to float comes before both calls, so the rounding of the argument is not
        // counted as an error of the fast form.
        const auto x = (float) (from + (to - from) * i / (kPoints - 1));
        const auto reference = exact ((double) x);
        const auto error = std::abs ((double) fast (x) - reference);
        // A relative case must not have a zero of the exact function in its range, as this divides
        // by it. In the other cases an exact value of -100 gives a scale of 100 and so allows an
        // error of 1e-4.
        const auto scale = relative ? std::abs (reference) : std::max (1.0, std::abs (reference));
        largest = std::max (largest, error / scale);
    }
    return largest;
}

TEST (FastMath, CurvesStayWithinOneMillionthOfTheExactFunctions)
{
    struct Case
    {
        const char* name;
        std::function<float (float)> fast;
        std::function<double (double)> exact;
        double from, to;
        bool relative;
    };

    const auto log2OfPower = [] (double e) { return std::exp2 (e); };
    // In the first log2 case both sides take the logarithm of the same float-rounded power. The dB
    // range starts at -99.9 because decibelsToGain returns exactly 0 at -100, a relative error of
    // 1 against the true 1e-5.
    const Case cases[] {
        { "tanh", [] (float x) { return fast::tanh (x); }, [] (double x) { return std::tanh (x); }, -20.0, 20.0, false },
        { "tanh near 0", [] (float x) { return fast::tanh (x); }, [] (double x) { return std::tanh (x); }, -0.01, 0.01, false },
        { "sin", [] (float x) { return fast::sin (x); }, [] (double x) { return std::sin (x); },
          -1.5 * kPi, 1.5 * kPi, false },
        { "cos", [] (float x) { return fast::cos (x); }, [] (double x) { return std::cos (x); }, -kPi, kPi, false },
        { "exp2", [] (float x) { return fast::exp2 (x); }, log2OfPower, -120.0, 120.0, true },
        { "exp", [] (float x) { return fast::exp (x); }, [] (double x) { return std::exp (x); }, -80.0, 80.0, true },
        { "log2 of 2^x", [] (float x) { return fast::log2 ((float) std::exp2 (x)); },
          [] (double x) { return std::log2 ((double) (float) std::exp2 (x)); }, -120.0, 120.0, false },
        { "log2 near 1", [] (float x) { return fast::log2 (x); }, [] (double x) { return std::log2 (x); }, 0.5, 2.0, false },
        { "x^0.45", [] (float x) { return fast::pow (x, 0.45f); }, [] (double x) { return std::pow (x, 0.45); }, 1e-6, 1.0, true },
        { "dB to gain", [] (float x) { return fast::decibelsToGain (x); }, [] (double x) { return std::pow (10.0, x / 20.0); },
          -99.9, 40.0, true },
        { "gain to dB", [] (float x) { return fast::gainToDecibels (x); }, [] (double x) { return 20.0 * std::log10 (x); },
          1.0e-5, 20.0, false },
    };

    for (const auto& c : cases)
        EXPECT_LE (largestError (c.fast, c.exact, c.from, c.to, c.relative), kTolerance) << c.name;
}

TEST (FastMath, ChoosesExactlyAsTheStandardLibraryDoes)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] { -2.0f, -0.0f, 0.0f, 1.0e-30f, 3.5f, std::numeric_limits<float>::infinity(), nan };

    // Comparing with == would accept -0 for 0 and reject NaN against itself. The bits show which
    // argument was returned: std::min (nan, 3.5) gives nan, but std::min (3.5, nan) gives 3.5.
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    for (const auto a : values)
        for (const auto b : values)
        {
            EXPECT_TRUE (sameBits (fast::min (a, b), std::min (a, b))) << a << ", " << b;
            EXPECT_TRUE (sameBits (fast::max (a, b), std::max (a, b))) << a << ", " << b;
            EXPECT_TRUE (sameBits (fast::select (a < b, a, b), a < b ? a : b)) << a << ", " << b;
        }

    EXPECT_EQ (fast::clamp (5.0f, -1.0f, 1.0f), 1.0f);
    EXPECT_EQ (fast::clamp (-5.0f, -1.0f, 1.0f), -1.0f);
    EXPECT_EQ (fast::clamp (0.25f, -1.0f, 1.0f), 0.25f);
}

TEST (FastMath, HitsTheExactValuesThatKeepSilenceSilent)
{
    EXPECT_EQ (fast::tanh (0.0f), 0.0f);
    EXPECT_EQ (fast::sin (0.0f), 0.0f);
    EXPECT_EQ (fast::exp (0.0f), 1.0f);
    EXPECT_EQ (fast::pow (0.0f, 0.45f), 0.0f);
    EXPECT_EQ (fast::pow (1.0f, 0.45f), 1.0f);
    EXPECT_EQ (fast::decibelsToGain (-100.0f), 0.0f);
    EXPECT_EQ (fast::decibelsToGain (0.0f), 1.0f);
    EXPECT_EQ (fast::gainToDecibels (0.0f), -100.0f);
    EXPECT_EQ (fast::gainToDecibels (1.0f), 0.0f);

    // Whole exponents must give exact powers of two, and these all lie in the range of normal
    // floats.
    for (int k = -125; k <= 126; ++k)
        ASSERT_EQ (fast::exp2 ((float) k), std::ldexp (1.0f, k)) << k;
}

TEST (FastMath, SaturatesLikeTheExactFunctionsFarOut)
{
    EXPECT_EQ (fast::tanh (1.0e6f), 1.0f);
    EXPECT_EQ (fast::tanh (-1.0e6f), -1.0f);
    // The true value is far too small for a float and would round to 0; the fast form stops at a
    // tiny positive number instead.
    EXPECT_LT (fast::exp (-1.0e6f), 1.0e-37f);
    EXPECT_GT (fast::exp (-1.0e6f), 0.0f);
}

} // namespace
} // namespace cindral
