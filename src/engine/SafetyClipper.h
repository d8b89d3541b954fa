#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Soft clipper above about -1 dBFS that keeps every sample strictly inside plus or minus 1.
    A NaN sample becomes silence, so one bad value never reaches the host's mix. */
float safetyClip (float x) noexcept;

void applySafetyClipper (juce::dsp::AudioBlock<float> block) noexcept;

} // namespace cindral
