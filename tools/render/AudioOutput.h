#pragma once

#include "Failure.h"
#include "SampleDepth.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace cindral::tools
{

enum class OutputFormat
{
    Wav,
    Flac
};

/** What went beyond full scale before the samples were stored as integers, where it was clipped. */
struct Overs
{
    int count = 0;
    float peak = 0.0f;
};

/** Samples beyond full scale (magnitude above 1) and the largest magnitude among them. */
Overs findOvers (const juce::AudioBuffer<float>& audio);

/** The integers a file of this depth stores for the audio, left-justified in 32 bits as JUCE's
    writers take them, on JUCE's scale (full scale is 2^(bits-1)). 16 bits get TPDF dither: the
    sum of two independent uniform values of one step each, added before rounding, so that the
    rounding error is noise of a fixed level that does not follow the signal. `noise` draws it,
    so a render is the same every time from the same seed. Samples beyond full scale clip. */
juce::AudioBuffer<int> quantise (const juce::AudioBuffer<float>& audio, SampleDepth depth, juce::Random& noise);

/** Writes the audio as WAV or FLAC (16 or 24 bits only), replacing the file. Throws a Failure
    naming the file when it cannot. */
void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                     OutputFormat format, SampleDepth depth);

} // namespace cindral::tools
