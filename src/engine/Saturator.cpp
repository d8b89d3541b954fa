#include "engine/Saturator.h"

namespace cindral
{

void Saturator::prepare (double, int) {}
void Saturator::reset() {}
void Saturator::setZovaz (float) {}
void Saturator::process (juce::dsp::AudioBlock<float>) {}

} // namespace cindral
