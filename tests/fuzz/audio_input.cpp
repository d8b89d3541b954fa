#include "AudioInput.h"

#include <cstddef>
#include <cstdint>

// The render tool's input file: a WAV, AIFF, FLAC or Ogg Vorbis header (and what follows it) from
// anywhere, read whole through the tool's own reader, from memory rather than a file.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    try
    {
        // A compressed file's length cannot be checked against its size, and what a header
        // claims beyond the audio is read as silence: the same checks with a smaller limit keep
        // each input to a few milliseconds.
        constexpr juce::int64 kMaxCompressedSamples = 1 << 16;
        const auto audio = cindral::tools::readInputAudio (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                                           "fuzz", kMaxCompressedSamples);

        const auto channels = audio.samples.getNumChannels();
        if (channels < 1 || channels > 2 || ! (audio.sampleRate >= 8000.0 && audio.sampleRate <= 384000.0))
            __builtin_trap();
    }
    catch (const cindral::tools::Failure& failure)
    {
        if (failure.message.isEmpty())
            __builtin_trap();
    }

    return 0;
}
