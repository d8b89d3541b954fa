#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral::ui
{

/** The display text of a parameter's current value, by the kind and suffix of its table
    entry: "ON"/"OFF", a choice text, Hz or kHz, dB, Q, whole percent or a plain number. */
juce::String formatParameterValue (int parameterIndex, const juce::RangedAudioParameter& parameter);

} // namespace cindral::ui
