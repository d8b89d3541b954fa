/*
 * Converts between frequencies in Hz and equal-tempered note numbers, and turns a note number into
 * text. A frequency too low for a note gives the default result, whose note of -1 noteName turns
 * into an empty string.
 */
#include "engine/NoteHelpers.h"

#include <cmath>

namespace cindral
{

namespace
{
    constexpr double kLowestNoteHz = 16.0;
    constexpr double kReferenceHz = 440.0;
    constexpr int kReferenceNote = 69;
    constexpr int kNotesPerOctave = 12;

    /** Rounds to nearest with ties to even, whatever rounding mode a host has left behind. */
    double roundHalfToEven (double x) noexcept
    {
        const auto nearest = std::round (x);
        const auto isTie = std::abs (x - std::trunc (x)) == 0.5;
        return isTie ? 2.0 * std::round (x / 2.0) : nearest;
    }
}

NoteAndCents noteFromFrequency (double frequencyHz) noexcept
{
    // The negated comparison also turns away NaN, which a plain "below 16" test would let through
    // to the logarithm.
    if (! (frequencyHz >= kLowestNoteHz))
        return {};

    // For 450 Hz this gives about 69.39, so the result is note 69 and 39 cents.
    const auto position = kNotesPerOctave * std::log2 (frequencyHz / kReferenceHz) + kReferenceNote;
    const auto note = roundHalfToEven (position);
    return { (int) note, (int) roundHalfToEven ((position - note) * 100.0) };
}

double noteFrequency (int note) noexcept
{
    return kReferenceHz * std::pow (2.0, (note - kReferenceNote) / (double) kNotesPerOctave);
}

juce::String noteName (int note)
{
    if (note < 0)
        return {};

    static const char* const pitchClasses[kNotesPerOctave] { "C", "C#", "D", "D#", "E", "F",
                                                             "F#", "G", "G#", "A", "A#", "B" };
    // Note 61 gives index 1 and 61 / 12 - 1 = 4, so "C#4"; notes 0 to 11 get octave -1.
    return juce::String (pitchClasses[note % kNotesPerOctave]) + juce::String (note / kNotesPerOctave - 1);
}

} // namespace cindral
