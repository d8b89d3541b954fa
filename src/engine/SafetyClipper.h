#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Soft clipper above about -1 dBFS that keeps every sample strictly inside plus or minus 1. */
float safetyClip (float x) noexcept;

void applySafetyClipper (juce::dsp::AudioBlock<float> block) noexcept;

} // namespace cindral
