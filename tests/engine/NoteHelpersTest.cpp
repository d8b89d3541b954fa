/*
 * Checks the conversions between frequency, MIDI note number with cents, and note name, with
 * tables centred on A4 = note 69 = 440 Hz.
 */
#include "engine/NoteHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cindral
{
namespace
{

double semitonesAboveA4 (double semitones)
{
    return 440.0 * std::pow (2.0, semitones / 12.0);
}

TEST (NoteHelpers, FrequenciesMapToTheNearestNoteAndCents)
{
    struct Case { double frequencyHz; int note; int cents; };
    // 445 Hz lies 1200 * log2 (445 / 440) = 19.6 cents above A4, rounded to 20. The lowest
    // accepted frequency is 16 Hz: it falls at 11.62, so note 12 less 38 cents. Below that, zero
    // and negative input included, the result is note -1 with 0 cents.
    const Case cases[] {
        { 440.0, 69, 0 },
        { 261.6256, 60, 0 },
        { 445.0, 69, 20 },
        { semitonesAboveA4 (0.5), 70, -50 },  // a tie goes to the even note
        { semitonesAboveA4 (1.5), 70, 50 },
        { semitonesAboveA4 (-0.5), 68, 50 },
        { 16.0, 12, -38 },
        { 15.99, -1, 0 },
        { 0.0, -1, 0 },
        { -440.0, -1, 0 },
    };

    for (const auto& c : cases)
    {
        const auto result = noteFromFrequency (c.frequencyHz);
        EXPECT_EQ (result.note, c.note) << c.frequencyHz;
        EXPECT_EQ (result.cents, c.cents) << c.frequencyHz;
    }
}

TEST (NoteHelpers, NotesAreNamedWithSharpsAndOctaves)
{
    struct Case { int note; const char* name; };
    // The octave is note / 12 - 1, so 60 gives 4 and 0 gives -1. Note -1, the answer for no note,
    // has an empty name.
    const Case cases[] { { 69, "A4" }, { 60, "C4" }, { 61, "C#4" }, { 70, "A#4" }, { 0, "C-1" },
                         { 11, "B-1" }, { 12, "C0" }, { 127, "G9" }, { -1, "" } };

    for (const auto& c : cases)
        EXPECT_EQ (noteName (c.note), c.name) << c.note;
}

TEST (NoteHelpers, NoteFrequencyIsEqualTempered)
{
    EXPECT_DOUBLE_EQ (noteFrequency (69), 440.0);
    EXPECT_DOUBLE_EQ (noteFrequency (81), 880.0);
    EXPECT_NEAR (noteFrequency (60), 261.6256, 1.0e-4);
    EXPECT_EQ (noteFromFrequency (noteFrequency (76)).note, 76);
}

} // namespace
} // namespace cindral
