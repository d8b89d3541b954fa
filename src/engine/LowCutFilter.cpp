#include "engine/LowCutFilter.h"

namespace cindral
{

void LowCutFilter::prepare (double, int) {}
void LowCutFilter::reset() {}
void LowCutFilter::process (juce::dsp::AudioBlock<float>, float) {}

} // namespace cindral
