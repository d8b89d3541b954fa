#pragma once

#include "Failure.h"
#include "SampleDepth.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace cindral::tools
{

/** Audio the tool renders: at most two channels, the file's sample rate, and the depth that
    keeps what the file stores (16 bits for 8 and 16-bit files, 24 for 24-bit ones, 32-bit float
    for 32-bit files, 24 for Ogg Vorbis, whose decoded samples have no depth of their own). */
struct InputAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
    SampleDepth depth = SampleDepth::Int24;
};

/** Reads a WAV, AIFF, FLAC or Ogg Vorbis file whole, its audio and format only: JUCE never sees
    a WAV or AIFF file's metadata chunks. The header is outside input: a file whose header claims
    more audio (or a larger chunk of anything) than the file holds, or a sample rate the tool
    cannot render at, is refused before anything is allocated for it. A compressed file's length
    cannot be checked against its size (an hour of silence packs into a few kilobytes), so FLAC
    and Ogg Vorbis files are read up to `maxCompressedSamples` (frames times the channels read),
    and what a lying header claims beyond the audio is read as silence. Throws a Failure naming
    `name`. */
/** The most samples taken from a compressed file: 1 GiB as floats, 46 minutes of stereo at
    48 kHz. */
inline constexpr juce::int64 kMaxCompressedSamples = juce::int64 { 1 } << 28;

InputAudio readInputAudio (std::unique_ptr<juce::InputStream> stream, const juce::String& name,
                           juce::int64 maxCompressedSamples = kMaxCompressedSamples);

} // namespace cindral::tools
