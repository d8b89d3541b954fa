#include "engine/SafetyClipper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cindral
{

namespace
{
    constexpr float kKnee = 0.891f;
    constexpr float kHeadroom = 0.109f;

    // In single precision kKnee + kHeadroom rounds to 1.0f and tanh saturates to 1 for large
    // inputs, so the curve alone would reach full scale; the last step stays one float below.
    constexpr float kLargestBelowFullScale = 1.0f - std::numeric_limits<float>::epsilon() / 2.0f;

    float clipMagnitude (float magnitude) noexcept
    {
        if (magnitude <= kKnee)
            return magnitude;

        const auto curved = kKnee + kHeadroom * std::tanh ((magnitude - kKnee) / kHeadroom);
        return std::min (curved, kLargestBelowFullScale);
    }
}

float safetyClip (float x) noexcept
{
    if (std::isnan (x))
        return 0.0f;

    return std::copysign (clipMagnitude (std::abs (x)), x);
}

void applySafetyClipper (juce::dsp::AudioBlock<float> block) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = safetyClip (samples[i]);
    }
}

} // namespace cindral
