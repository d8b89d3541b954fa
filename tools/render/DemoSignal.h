#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::tools
{

/** Ten seconds of a stereo drum-and-bass loop at 174 BPM, synthesised: kick, snare, hats and
    a detuned saw bass. Deterministic, peaks below about -2 dBFS. */
juce::AudioBuffer<float> makeDemoSignal (double sampleRate);

} // namespace cindral::tools
