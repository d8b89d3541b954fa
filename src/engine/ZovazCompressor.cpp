#include "engine/ZovazCompressor.h"

namespace cindral
{

void ZovazCompressor::prepare (double, int) {}
void ZovazCompressor::reset() {}
void ZovazCompressor::setZovazAndSnap (float, float) {}
void ZovazCompressor::process (juce::dsp::AudioBlock<float>) {}

} // namespace cindral
