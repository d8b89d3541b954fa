#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** A second-order section (transposed direct form II) run over both channels of a stereo
    pair at once, each channel in one lane of a vector register, so the two recursions advance
    in the same instructions instead of one after the other. Its arithmetic is that of JUCE's
    IIR filter, operation for operation, and like JUCE's it sets state values within 1e-8 of
    zero to zero at the end of each call: each channel gets the samples JUCE's filter gives.

    A mono signal passes the same channel as both sides. Nothing here allocates. A loop of
    steps runs fastest on a local copy, whose coefficients and states then stay in registers. */
class StereoSection
{
public:
    using Lanes = juce::dsp::SIMDRegister<float>;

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

private:
    void setNormalised (float newB0, float newB1, float newB2, float newA1, float newA2) noexcept;

    Lanes b0 = Lanes::expand (1.0f), b1 = Lanes::expand (0.0f), b2 = Lanes::expand (0.0f),
          a1 = Lanes::expand (0.0f), a2 = Lanes::expand (0.0f);
    Lanes state1 = Lanes::expand (0.0f), state2 = Lanes::expand (0.0f);
};

} // namespace cindral
