#include "engine/ScatterEq.h"

namespace cindral
{

void ScatterEq::prepare (double, int) {}
void ScatterEq::reset() {}
void ScatterEq::update (float, float, float) {}
void ScatterEq::process (juce::dsp::AudioBlock<float>) {}

} // namespace cindral
