#include "AudioInput.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace cindral::tools
{

namespace
{
    constexpr double kMinRateHz = 8000.0, kMaxRateHz = 384000.0;
    constexpr unsigned int kMaxRenderedChannels = 2;

    constexpr int kChunkHeaderBytes = 8;
    constexpr int kContainerHeaderBytes = 12;

    bool hasId (const char* bytes, const char* id)
    {
        return std::memcmp (bytes, id, 4) == 0;
    }

    /** The chunks the audio is read from. JUCE's readers of every other chunk (markers, loop
        categories, broadcast, cue and XML metadata) trust the counts and text they find: a few
        bytes claiming 65,535 markers cost hundreds of thousands of metadata entries, and the
        loop-category and XML readers read past a chunk's end. The tool renders audio and none
        of this, so JUCE never sees those chunks. */
    bool holdsAudioOrFormat (const char* id, bool aiff)
    {
        return aiff ? hasId (id, "COMM") || hasId (id, "SSND") || hasId (id, "FVER")
                    : hasId (id, "fmt ") || hasId (id, "data") || hasId (id, "ds64") || hasId (id, "fact");
    }

    /** JUCE names each channel of a WAV file in a set of 1,024 bits, the first 128 for speaker
        positions; past that it asserts once per channel and grows the set for each. */
    constexpr int kMaxWavChannels = 1024 - 128;

    bool isWavOrAiff (const juce::MemoryBlock& file)
    {
        const auto* bytes = static_cast<const char*> (file.getData());
        return file.getSize() >= kContainerHeaderBytes && (hasId (bytes, "FORM") || hasId (bytes, "RIFF") || hasId (bytes, "RF64"));
    }

    /** Renames every chunk but the audio and its format to "JUNK", which both readers step over
        by its size. JUCE's readers also allocate a chunk's stated size before reading it, so a
        few bytes that claim a 4 GB chunk would take 4 GB: every chunk but the audio data must
        fit in what follows its header; the audio's length is checked once the header is read.
        Returns what makes the file unreadable, or nothing. */
    juce::String hideMetadataChunks (juce::MemoryBlock& file)
    {
        auto* bytes = static_cast<char*> (file.getData());
        const auto total = (juce::int64) file.getSize();
        const auto aiff = hasId (bytes, "FORM");

        for (auto position = (juce::int64) kContainerHeaderBytes; position + kChunkHeaderBytes <= total; )
        {
            auto* chunk = bytes + position;
            const auto size = (juce::int64) (aiff ? juce::ByteOrder::bigEndianInt (chunk + 4)
                                                  : juce::ByteOrder::littleEndianInt (chunk + 4));
            const auto isAudio = hasId (chunk, "data") || hasId (chunk, "SSND");
            if (! isAudio && size > total - position - kChunkHeaderBytes)
                return "a chunk of the file is larger than the file";
            if (! aiff && hasId (chunk, "fmt ") && size >= 4 && (int) juce::ByteOrder::littleEndianShort (chunk + 10) > kMaxWavChannels)
                return "more than " + juce::String (kMaxWavChannels) + " channels";

            if (! holdsAudioOrFormat (chunk, aiff))
                std::memcpy (chunk, "JUNK", 4);

            position += kChunkHeaderBytes + size + (size & 1);
        }

        return {};
    }

    bool isSupportedSampleSize (unsigned int bitsPerSample, bool wavOrAiff)
    {
        // JUCE's FLAC reader shifts each sample up by 32 less its size.
        if (! wavOrAiff)
            return bitsPerSample >= 4 && bitsPerSample <= 32;
        return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    }

    SampleDepth depthKeeping (const juce::AudioFormatReader& reader, bool wavOrAiff)
    {
        // Ogg Vorbis, decoded to floating point from a lossy code that has no depth of its own.
        if (! wavOrAiff && reader.usesFloatingPointData)
            return SampleDepth::Int24;
        return reader.bitsPerSample <= 16 ? SampleDepth::Int16 : reader.bitsPerSample <= 24 ? SampleDepth::Int24 : SampleDepth::Float32;
    }

    /** WAV and AIFF hold uncompressed frames, so a length whose frames would not fit in the
        file is a header that lies (a truncated file, or a data size written as "unknown"). */
    bool fitsInStream (const juce::AudioFormatReader& reader, juce::int64 streamBytes)
    {
        const auto bytesPerFrame = (juce::int64) reader.numChannels * juce::jmax (1, (int) reader.bitsPerSample / 8);
        return reader.lengthInSamples >= 0 && reader.lengthInSamples <= streamBytes / bytesPerFrame;
    }
}

InputAudio readInputAudio (std::unique_ptr<juce::InputStream> stream, const juce::String& name,
                           juce::int64 maxCompressedSamples)
{
    if (stream == nullptr)
        throw Failure { "cannot read '" + name + "': no such file" };

    juce::MemoryBlock file;
    stream->readIntoMemoryBlock (file);
    const auto streamBytes = (juce::int64) file.getSize();
    const auto wavOrAiff = isWavOrAiff (file);
    if (const auto problem = wavOrAiff ? hideMetadataChunks (file) : juce::String(); problem.isNotEmpty())
        throw Failure { "cannot read '" + name + "': " + problem };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (std::move (file))));
    if (reader == nullptr)
        throw Failure { "cannot read '" + name + "': not an audio file this tool understands" };
    if (reader->numChannels < 1 || reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2
        || (wavOrAiff && ! fitsInStream (*reader, streamBytes)))
        throw Failure { "cannot read '" + name + "': unsupported channel count or length" };
    const auto channels = juce::jmin (kMaxRenderedChannels, reader->numChannels);
    if (! wavOrAiff && reader->lengthInSamples * channels > maxCompressedSamples)
        throw Failure { "cannot read '" + name + "': longer than the " + juce::String (maxCompressedSamples)
                        + " samples read from a compressed file" };
    // The readers divide by the frame's size and convert only these sample sizes.
    if (! isSupportedSampleSize (reader->bitsPerSample, wavOrAiff))
        throw Failure { "cannot read '" + name + "': " + juce::String (reader->bitsPerSample) + "-bit samples are not supported" };
    if (! (reader->sampleRate >= kMinRateHz && reader->sampleRate <= kMaxRateHz))
        throw Failure { "cannot read '" + name + "': the sample rate must be between 8000 and 384000 Hz" };

    InputAudio audio { juce::AudioBuffer<float> ((int) channels, (int) reader->lengthInSamples), reader->sampleRate,
                       depthKeeping (*reader, wavOrAiff) };
    reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, audio.samples.getNumChannels() > 1);
    return audio;
}

} // namespace cindral::tools
