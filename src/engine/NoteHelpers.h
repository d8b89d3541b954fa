#pragma once

#include <juce_core/juce_core.h>

namespace cindral
{

/** One resonance found in a spectrum. */
struct SpectralPeak
{
    float frequencyHz = 0.0f;
    float levelDb = -100.0f;
    int note = -1;
    int cents = 0;
};

/** A MIDI note number (A4 = 440 Hz = 69; -1 for none) and the offset from it in cents (-50..+50). */
struct NoteAndCents
{
    int note = -1;
    int cents = 0;
};

/** The nearest equal-tempered note; exact halves go to the even note and the even cent. */
NoteAndCents noteFromFrequency (double frequencyHz) noexcept;

/** Equal-tempered frequency of a MIDI note. */
double noteFrequency (int note) noexcept;

/** Pitch class with sharps followed by the octave ("A4" for 69, "C4" for 60); empty for no note. */
juce::String noteName (int note);

} // namespace cindral
