#pragma once

#include "Failure.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace cindral::tools
{

/** Audio the tool renders: at most two channels, and the file's sample rate. */
struct InputAudio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a WAV or AIFF file whole, its audio and format only: JUCE never sees the file's
    metadata chunks. The header is outside input: a file whose header claims
    more audio (or a larger chunk of anything) than the file holds, or a sample rate the tool
    cannot render at, is refused before anything is allocated for it. Throws a Failure naming `name`. */
InputAudio readInputAudio (std::unique_ptr<juce::InputStream> stream, const juce::String& name);

} // namespace cindral::tools
