#include "engine/BoostFilter.h"

namespace cindral
{

void BoostFilter::prepare (double, int) {}
void BoostFilter::reset() {}
void BoostFilter::process (juce::dsp::AudioBlock<float>, float, float, float, float) {}

} // namespace cindral
