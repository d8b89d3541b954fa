#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral
{

/** The number a stored value (a session's or a preset file's `value`) holds: text must be a
    whole decimal number, so "abc", "" or "12abc" are not read as some number they happen to
    begin with. NaN when it holds none. */
double storedNumber (const juce::var& storedValue);

/** The one rule for every value read from outside (sessions, preset files): JUCE clamps a
    number that is out of range but lets NaN through to the parameter, where it reaches the
    engine; so a number that is not finite gives the parameter's default, and any other is
    clamped to the range and snapped to a legal value (a switch or choice never sits between
    two of its values). */
float legalPlainValue (const juce::RangedAudioParameter& parameter, double number);

} // namespace cindral
