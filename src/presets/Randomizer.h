#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral
{

/** The random source that randomize and the Scatter seed roll share on one thread, seeded from
    the system on its first use there. */
juce::Random& threadRandom();

/** Draws a Scatter seed other than the current one and sets it as one undo step named after the
    parameter, inside a change gesture. The editor's ROLL button calls it. */
void rollScatterSeed (juce::AudioProcessorValueTreeState& parameters, juce::Random& random = threadRandom());

} // namespace cindral
