/*
 * Stores rendered float audio as a WAV or FLAC file at a chosen depth. writeAudioFile replaces the
 * target and opens a JUCE writer on it; writeSamples then hands float audio over unchanged or
 * passes it through quantise, which scales, dithers 16-bit audio, rounds and clips. findOvers
 * works on the float audio, since the stored integers no longer show how far a peak went.
 */
#include "AudioOutput.h"

#include <cmath>

namespace cindral::tools
{

namespace
{
    /** The seed of the dither's noise: every render of the same audio stores the same samples. */
    constexpr juce::int64 kDitherSeed = 0x5eed;

    std::unique_ptr<juce::AudioFormat> formatFor (OutputFormat format)
    {
        if (format == OutputFormat::Flac)
            return std::make_unique<juce::FlacAudioFormat>();
        return std::make_unique<juce::WavAudioFormat>();
    }

    bool writeSamples (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& audio, SampleDepth depth)
    {
        if (depth == SampleDepth::Float32)
            return writer.writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

        // A fresh generator per call, so a file's dither does not depend on what was written
        // before it.
        juce::Random noise (kDitherSeed);
        const auto stored = quantise (audio, depth, noise);
        juce::Array<const int*> channels;
        for (int ch = 0; ch < stored.getNumChannels(); ++ch)
            channels.add (stored.getReadPointer (ch));
        // JUCE's writer finds the end of the channel list by this null pointer.
        channels.add (nullptr);
        return writer.write (channels.getRawDataPointer(), stored.getNumSamples());
    }
}

Overs findOvers (const juce::AudioBuffer<float>& audio)
{
    Overs overs;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // Exactly 1.0 does not count, and channels count separately: 0.5, -1.2 and 1.1 give a
            // count of 2 and a peak of 1.2.
            if (const auto magnitude = std::abs (audio.getSample (ch, i)); magnitude > 1.0f)
            {
                ++overs.count;
                overs.peak = juce::jmax (overs.peak, magnitude);
            }
        }
    }
    return overs;
}

juce::AudioBuffer<int> quantise (const juce::AudioBuffer<float>& audio, SampleDepth depth, juce::Random& noise)
{
    const auto bits = bitsOf (depth);
    const auto fullScale = std::ldexp (1.0, bits - 1);
    const auto dithers = depth == SampleDepth::Int16;

    juce::AudioBuffer<int> stored (audio.getNumChannels(), audio.getNumSamples());
    // The loop order fixes which noise draws a sample gets, so swapping the loops would change
    // stored 16-bit stereo.
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            auto steps = (double) audio.getSample (ch, i) * fullScale;
            if (dithers)
                steps += (double) noise.nextFloat() - (double) noise.nextFloat();
            // At 16 bits, 1.0 becomes 32768 steps and is limited to 32767, while -1.0 fits as
            // -32768. The limit follows the dither, which can itself push a sample past the end.
            const auto rounded = juce::jlimit (-fullScale, fullScale - 1.0, std::round (steps));
            stored.setSample (ch, i, (int) rounded * (1 << (32 - bits)));
        }
    }
    return stored;
}

void writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                     OutputFormat format, SampleDepth depth)
{
    const auto name = "'" + file.getFullPathName() + "'";
    file.getParentDirectory().createDirectory();
    // JUCE opens an existing file for appending, so the old one has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        throw Failure { "cannot write " + name };

    // FLAC at its own default compression level; WAV has no levels.
    constexpr int kFlacDefaultLevel = 5;
    const auto audioFormat = formatFor (format);
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (
        stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsOf (depth), {},
        format == OutputFormat::Flac ? kFlacDefaultLevel : 0));
    if (writer == nullptr)
        throw Failure { "cannot write " + name + " as " + audioFormat->getFormatName() };
    // The writer owns the stream from here; had its creation failed, the unique_ptr would still
    // delete the stream.
    stream.release();

    if (! writeSamples (*writer, audio, depth))
        throw Failure { "writing " + name + " failed" };
}

} // namespace cindral::tools
