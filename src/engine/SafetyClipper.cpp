#include "engine/SafetyClipper.h"

namespace cindral
{

float safetyClip (float x) noexcept { return x; }

void applySafetyClipper (juce::dsp::AudioBlock<float>) noexcept {}

} // namespace cindral
