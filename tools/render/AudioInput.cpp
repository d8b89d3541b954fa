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

    /** JUCE's WAV and AIFF readers allocate a chunk's stated size before reading it, so a few
        bytes that claim a 4 GB chunk would take 4 GB. Every chunk but the audio data must fit
        in what follows its header; the audio's length is checked once the header is read. */
    bool chunksFitInStream (juce::InputStream& stream)
    {
        char container[kContainerHeaderBytes];
        if (stream.read (container, kContainerHeaderBytes) != kContainerHeaderBytes)
            return true;

        const auto bigEndian = hasId (container, "FORM");
        if (! bigEndian && ! hasId (container, "RIFF") && ! hasId (container, "RF64"))
            return true;

        const auto total = stream.getTotalLength();
        juce::int64 position = kContainerHeaderBytes;

        for (char chunk[kChunkHeaderBytes]; position + kChunkHeaderBytes <= total; )
        {
            if (! stream.setPosition (position) || stream.read (chunk, kChunkHeaderBytes) != kChunkHeaderBytes)
                break;

            const auto size = (juce::int64) (bigEndian ? juce::ByteOrder::bigEndianInt (chunk + 4)
                                                       : juce::ByteOrder::littleEndianInt (chunk + 4));
            const auto isAudio = hasId (chunk, "data") || hasId (chunk, "SSND");
            if (! isAudio && size > total - position - kChunkHeaderBytes)
                return false;

            position += kChunkHeaderBytes + size + (size & 1);
        }

        return true;
    }

    bool isSupportedSampleSize (unsigned int bitsPerSample)
    {
        return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    }

    /** WAV and AIFF hold uncompressed frames, so a length whose frames would not fit in the
        file is a header that lies (a truncated file, or a data size written as "unknown"). */
    bool fitsInStream (const juce::AudioFormatReader& reader, juce::int64 streamBytes)
    {
        const auto bytesPerFrame = (juce::int64) reader.numChannels * juce::jmax (1, (int) reader.bitsPerSample / 8);
        return reader.lengthInSamples >= 0 && reader.lengthInSamples <= streamBytes / bytesPerFrame;
    }
}

InputAudio readInputAudio (std::unique_ptr<juce::InputStream> stream, const juce::String& name)
{
    if (stream == nullptr)
        throw Failure { "cannot read '" + name + "': no such file" };

    const auto streamBytes = stream->getTotalLength();
    if (! chunksFitInStream (*stream) || ! stream->setPosition (0))
        throw Failure { "cannot read '" + name + "': a chunk of the file is larger than the file" };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        throw Failure { "cannot read '" + name + "': not an audio file this tool understands" };
    if (reader->numChannels < 1 || reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2
        || ! fitsInStream (*reader, streamBytes))
        throw Failure { "cannot read '" + name + "': unsupported channel count or length" };
    // The readers divide by the frame's size and convert only these sample sizes.
    if (! isSupportedSampleSize (reader->bitsPerSample))
        throw Failure { "cannot read '" + name + "': " + juce::String (reader->bitsPerSample) + "-bit samples are not supported" };
    if (! (reader->sampleRate >= kMinRateHz && reader->sampleRate <= kMaxRateHz))
        throw Failure { "cannot read '" + name + "': the sample rate must be between 8000 and 384000 Hz" };

    InputAudio audio { juce::AudioBuffer<float> ((int) juce::jmin (kMaxRenderedChannels, reader->numChannels),
                                                 (int) reader->lengthInSamples),
                       reader->sampleRate };
    reader->read (&audio.samples, 0, audio.samples.getNumSamples(), 0, true, audio.samples.getNumChannels() > 1);
    return audio;
}

} // namespace cindral::tools
