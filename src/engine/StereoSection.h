#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** A second-order section (transposed direct form II) run over both channels of a stereo
    pair at once, each channel in one lane of a vector register, so the two recursions advance
    in the same instructions instead of one after the other. Its arithmetic is that of JUCE's
    IIR filter, operation for operation, and like JUCE's it sets state values within 1e-8 of
    zero to zero at the end of each call: each channel gets the samples JUCE's filter gives.

    A mono signal passes the same channel as both sides. Two sections of one design can also run
    as one over two stereo pairs, the second pair in lanes 2 and 3 (joinedWith, splitInto).
    Nothing here allocates. A loop of steps runs fastest on a local copy, whose coefficients and
    states then stay in registers. */
class StereoSection
{
public:
    using Lanes = juce::dsp::SIMDRegister<float>;
    static_assert (Lanes::SIMDNumElements >= 4, "two stereo pairs side by side need four lanes");

    /** JUCE's coefficients of a second-order section. */
    void setCoefficients (const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept;

    /** A design as JUCE's ArrayCoefficients give it (b0, b1, b2, a0, a1, a2), divided by a0
        as JUCE's coefficients divide it. */
    void setCoefficients (const std::array<float, 6>& design) noexcept;
    void reset() noexcept;

    /** Filters the pair in place (the same pointer twice for mono). */
    void process (float* left, float* right, size_t numSamples) noexcept;

    /** One sample of each channel; call snapToZero after a run of steps, as process does. */
    forcedinline Lanes step (Lanes input) noexcept
    {
        const auto output = (input * b0) + state1;
        state1 = (input * b1) - (output * a1) + state2;
        state2 = (input * b2) - (output * a2);
        return output;
    }

    void snapToZero() noexcept;

    /** This section (of the same design as `upper`) and `upper` as one: this one's states in
        lanes 0 and 1, upper's in lanes 2 and 3. */
    StereoSection joinedWith (const StereoSection& upper) const noexcept;

    /** Hands the states of a joined section back to the two it was joined from. */
    void splitInto (StereoSection& lower, StereoSection& upper) const noexcept;

    /** Sample i of each channel, in lanes 0 and 1. */
    static forcedinline Lanes load (const float* left, const float* right, size_t i) noexcept
    {
       #if JUCE_USE_SSE_INTRINSICS
        // Straight into the register: going through memory would stall on the partial store.
        return Lanes::fromNative (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)));
       #else
        alignas (Lanes::SIMDRegisterSize) float pair[Lanes::SIMDNumElements] { left[i], right[i] };
        return Lanes::fromRawArray (pair);
       #endif
    }

    static forcedinline void store (Lanes pair, float* left, float* right, size_t i) noexcept
    {
        left[i] = pair.get (0);
        right[i] = pair.get (1);
    }

    /** Sample i of two stereo pairs, in lanes 0 and 1 and lanes 2 and 3. */
    static forcedinline Lanes load (const float* left, const float* right,
                                    const float* upperLeft, const float* upperRight, size_t i) noexcept
    {
       #if JUCE_USE_SSE_INTRINSICS
        return Lanes::fromNative (_mm_movelh_ps (_mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i)),
                                                 _mm_unpacklo_ps (_mm_load_ss (upperLeft + i), _mm_load_ss (upperRight + i))));
       #else
        alignas (Lanes::SIMDRegisterSize) float lanes[Lanes::SIMDNumElements] { left[i], right[i], upperLeft[i], upperRight[i] };
        return Lanes::fromRawArray (lanes);
       #endif
    }

private:
    static Lanes lowerPairsJoined (Lanes lower, Lanes upper) noexcept;
    static Lanes lowerPair (Lanes joined) noexcept;
    static Lanes upperPair (Lanes joined) noexcept;

    void setNormalised (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept;

    Lanes b0 = Lanes::expand (1.0f), b1 = Lanes::expand (0.0f), b2 = Lanes::expand (0.0f),
          a1 = Lanes::expand (0.0f), a2 = Lanes::expand (0.0f);
    Lanes state1 = Lanes::expand (0.0f), state2 = Lanes::expand (0.0f);
};

} // namespace cindral
