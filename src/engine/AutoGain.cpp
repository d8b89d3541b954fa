#include "engine/AutoGain.h"

namespace cindral
{

void AutoGain::prepare (double, int) {}
void AutoGain::reset() {}
void AutoGain::measureInput (juce::dsp::AudioBlock<const float>) {}
void AutoGain::process (juce::dsp::AudioBlock<float>, bool) {}

} // namespace cindral
