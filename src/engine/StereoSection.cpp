/*
 * Filters two channels, or two joined stereo pairs, with one set of coefficients copied into all
 * lanes of a register. Coefficients are set first, from either of two layouts that both end in
 * setNormalised; process then advances the two state registers sample by sample. Joining and
 * splitting move those states between sections.
 */
#include "engine/StereoSection.h"

namespace cindral
{

void StereoSection::setCoefficients (const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
{
    // JUCE leaves a0 out of the stored values, so a second-order filter has exactly the five read
    // here.
    jassert (coefficients.getFilterOrder() == 2);
    const auto* raw = coefficients.getRawCoefficients();
    setNormalised (raw[0], raw[1], raw[2], raw[3], raw[4]);
}

void StereoSection::setCoefficients (const std::array<float, 6>& design) noexcept
{
    const auto a0 = design[3];
    // An a0 of zero turns all coefficients to zero instead of dividing by it. With a0 = 2, a b0 of
    // 1 becomes 0.5.
    const auto a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    setNormalised (design[0] * a0Inverse, design[1] * a0Inverse, design[2] * a0Inverse,
                   design[4] * a0Inverse, design[5] * a0Inverse);
}

void StereoSection::setNormalised (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept
{
    b0 = Lanes::expand (newB0);
    b1 = Lanes::expand (newB1);
    b2 = Lanes::expand (newB2);
    a1 = Lanes::expand (newA1);
    a2 = Lanes::expand (newA2);
}

void StereoSection::reset() noexcept
{
    state1 = Lanes::expand (0.0f);
    state2 = Lanes::expand (0.0f);
}

void StereoSection::process (float* left, float* right, size_t numSamples) noexcept
{
    // The copy carries the states forward, so it must be assigned back at the end or the next call
    // would start from old ones.
    auto section = *this;
    for (size_t i = 0; i < numSamples; ++i)
        store (section.step (load (left, right, i)), left, right, i);

    section.snapToZero();
    *this = section;
}

void StereoSection::snapToZero() noexcept
{
    // JUCE's test, lane by lane: a value is kept only if it lies outside +-1e-8 (so NaN goes too).
    const auto above = Lanes::expand (1.0e-8f), below = Lanes::expand (-1.0e-8f);
    // A comparison yields all ones or all zeros per lane, so the AND keeps a state whole or clears
    // it: 5e-9 becomes 0. This stops a fading tail from shrinking into slow denormal numbers.
    for (auto* state : { &state1, &state2 })
        *state = *state & (Lanes::lessThan (*state, below) | Lanes::greaterThan (*state, above));
}

StereoSection StereoSection::joinedWith (const StereoSection& upper) const noexcept
{
    // Coefficients come from this section alone; those of upper are not looked at.
    auto joined = *this;
    joined.state1 = lowerPairsJoined (state1, upper.state1);
    joined.state2 = lowerPairsJoined (state2, upper.state2);
    return joined;
}

void StereoSection::splitInto (StereoSection& lower, StereoSection& upper) const noexcept
{
    // Just the states are handed back; both sections keep their own coefficients.
    lower.state1 = lowerPair (state1);
    lower.state2 = lowerPair (state2);
    upper.state1 = upperPair (state1);
    upper.state2 = upperPair (state2);
}

// Lanes 2 and 3 of a section on its own stay 0 (nothing loads into them), and stay so after a split.
StereoSection::Lanes StereoSection::lowerPairsJoined (Lanes lower, Lanes upper) noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    // Result lanes: lower 0, lower 1, upper 0, upper 1.
    return Lanes::fromNative (_mm_movelh_ps (lower.value, upper.value));
   #else
    lower.set (2, upper.get (0));
    lower.set (3, upper.get (1));
    return lower;
   #endif
}

StereoSection::Lanes StereoSection::lowerPair (Lanes joined) noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    return Lanes::fromNative (_mm_movelh_ps (joined.value, _mm_setzero_ps()));
   #else
    joined.set (2, 0.0f);
    joined.set (3, 0.0f);
    return joined;
   #endif
}

StereoSection::Lanes StereoSection::upperPair (Lanes joined) noexcept
{
   #if JUCE_USE_SSE_INTRINSICS
    // Moves lanes 2 and 3 down to 0 and 1 and fills the rest with zeros.
    return Lanes::fromNative (_mm_movehl_ps (_mm_setzero_ps(), joined.value));
   #else
    auto upper = Lanes::expand (0.0f);
    upper.set (0, joined.get (2));
    upper.set (1, joined.get (3));
    return upper;
   #endif
}

} // namespace cindral
