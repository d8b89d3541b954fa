#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral
{

/** The number a stored or typed value (a session's or a preset file's `value`, a host's text)
    holds: text must be a whole decimal number, so "abc", "", "12abc" or "1.2.3" are not read as
    some number they happen to begin with, and an exponent has at most four digits. NaN when it
    holds none. */
double storedNumber (const juce::var& storedValue);

/** The one rule for every value read from outside (sessions, preset files): JUCE clamps a
    number that is out of range but lets NaN through to the parameter, where it reaches the
    engine; so a number that is not finite gives the parameter's default, and any other is
    clamped to the range and snapped to a legal value (a switch or choice never sits between
    two of its values). */
float legalPlainValue (const juce::RangedAudioParameter& parameter, double number);

/** Writes the XML to a temporary file that then replaces the target as a whole, and only when
    every byte reached the temporary file: JUCE's XmlElement::writeTo (File) notices a write that
    fails outright but not one a full disk cuts short, and would put the cut file in place of the
    one saved before. False, with the target as it was, on any failure. */
bool writeXmlWhole (const juce::XmlElement& xml, const juce::File& target);

} // namespace cindral
