#include "engine/ModulationLfo.h"

namespace cindral
{

void ModulationLfo::prepare (double) {}
void ModulationLfo::reset() {}
void ModulationLfo::setSettings (const Settings&) {}
void ModulationLfo::advance (const juce::Optional<juce::AudioPlayHead::PositionInfo>&, int) {}

float ModulationLfo::waveform (int, float, juce::int64) noexcept { return 0.0f; }
juce::String ModulationLfo::divisionSuffix (int) { return {}; }

float ModulationLfo::frequencyFactor (float, float) noexcept { return 1.0f; }
float ModulationLfo::volumeGain (float, float) noexcept { return 1.0f; }
float ModulationLfo::panPosition (float, float) noexcept { return 0.0f; }
float ModulationLfo::modulateZovaz (float amount, float, float) noexcept { return amount; }

void ModulationLfo::applyVolume (juce::dsp::AudioBlock<float>, float, float) noexcept {}
void ModulationLfo::applyPan (juce::dsp::AudioBlock<float>, float, float) noexcept {}

} // namespace cindral
