#include "engine/PitchShifter.h"

namespace cindral
{

void PitchShifter::prepare (double, int, int) {}
void PitchShifter::reset() {}
void PitchShifter::resetOnTransportJump() {}
void PitchShifter::setControls (float, float, int) {}
void PitchShifter::process (juce::dsp::AudioBlock<float>) {}

} // namespace cindral
