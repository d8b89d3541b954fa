#pragma once

#include "shared/ParameterTable.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace cindral
{

/** The switchable Butterworth high-passes (low cut, bass mono) share one design rule: off
    below 20 Hz, redesigned only when the corner moves by a quarter hertz or more, so a
    jittering control does not rebuild coefficients every block. */
namespace highpass
{
    constexpr float kRedesignStepHz = 0.25f;
    constexpr float kButterworthQ = 0.70710677f;
    constexpr float kHighestCornerPerSampleRate = 0.45f;

    inline bool isOn (float cornerHz) noexcept
    {
        return cornerHz >= kHighPassOffBelowHz;
    }

    inline bool needsRedesign (float cornerHz, float designedCornerHz) noexcept
    {
        return std::abs (cornerHz - designedCornerHz) >= kRedesignStepHz;
    }

    /** Raw coefficients, assigned into a filter's existing coefficient object so the audio
        thread never allocates. */
    inline std::array<float, 6> design (double sampleRate, float cornerHz) noexcept
    {
        const auto highestCornerHz = kHighestCornerPerSampleRate * (float) sampleRate;
        return juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, juce::jmin (cornerHz, highestCornerHz),
                                                                       kButterworthQ);
    }

    /** Gives a filter a second-order pass-through and sizes its state for it: a first design
        on the audio thread then only copies numbers. */
    inline void prepareSecondOrder (juce::dsp::IIR::Filter<float>& filter)
    {
        filter.coefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        filter.reset();
    }
} // namespace highpass

} // namespace cindral
