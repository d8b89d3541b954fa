#include "engine/StereoStage.h"

namespace cindral
{

void StereoStage::prepare (double) {}
void StereoStage::reset() {}
void StereoStage::setWidth (float) {}
void StereoStage::setBassMono (float) {}
void StereoStage::process (juce::dsp::AudioBlock<float>) {}

} // namespace cindral
