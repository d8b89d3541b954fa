#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace cindral
{

/** The text of a parameter's plain value, the same in the editor and in every host's lanes,
    lists and generic editors: "ON"/"OFF", a choice's text, "80 Hz" / "1.00 kHz" / "0.25 Hz",
    "+3.0 dB", "4.0 Q", "-7.0 st", "40 %", or a whole number; the low cut and bass mono read
    "OFF" below 20 Hz. Empty for an index outside the table. */
juce::String parameterValueText (int parameterIndex, float plainValue);

/** A level in dB as every readout shows it: "+3.0 dB", "-3.5 dB", and "0.0 dB" for anything
    that rounds to zero. */
juce::String decibelText (float decibels);

/** What a user typed into a host's value field, read as a plain value of the parameter:
    "1k", "1.2 kHz", "1000 Hz", "40", "40 %", "-3 dB", a choice's text, "on" or "off". Nothing
    when the text names no value; a number outside the range is left for the parameter to
    clamp. */
std::optional<float> parameterValueFromText (int parameterIndex, const juce::String& text);

} // namespace cindral
