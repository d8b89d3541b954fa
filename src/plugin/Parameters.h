#pragma once

#include "shared/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral
{

/** Builds the 37 parameter objects in table order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace cindral
