#include "AudioInput.h"
#include "RenderArguments.h"
#include "shared/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace cindral::tools
{
namespace
{

juce::File corpusFile (const char* name)
{
    return juce::File (CINDRAL_TEST_SOURCE_DIR).getChildFile ("fuzz/corpus/audio_input").getChildFile (name);
}

InputAudio readBytes (const juce::MemoryBlock& bytes)
{
    return readInputAudio (std::make_unique<juce::MemoryInputStream> (bytes, false), "test");
}

juce::MemoryBlock corpusBytes (const char* name)
{
    juce::MemoryBlock bytes;
    corpusFile (name).loadFileAsData (bytes);
    return bytes;
}

TEST (RenderArguments, ACommandLineTheToolCannotUseIsRefusedWithAMessage)
{
    const std::vector<juce::StringArray> refused {
        {},
        { "--rate" },
        { "--bogus", "out.wav" },
        { "--set", "zovaz=1e999", "out.wav" },
        { "--set", "nothing=1", "out.wav" },
        { "--block", "1e10", "out.wav" },
        { "--rate", "nan", "out.wav" },
        { "--scale", "3", "--screenshot", "out.png" },
        { "a.wav", "b.wav", "c.wav" },
    };

    for (const auto& args : refused)
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        try
        {
            parseRenderArguments (args);
            ADD_FAILURE() << "accepted";
        }
        catch (const Failure& failure)
        {
            EXPECT_TRUE (failure.message.isNotEmpty());
        }
    }
}

TEST (RenderArguments, ReadsEveryOptionWithoutActingOnIt)
{
    const auto options = parseRenderArguments ({ "--preset", "Init", "--set", "zovaz=80", "--rate", "96000",
                                                 "--block", "256", "--quality", "8x", "in.wav", "out.wav" });

    EXPECT_EQ (options.preset, "Init");
    EXPECT_EQ (options.rate, 96000.0);
    EXPECT_EQ (options.blockSize, 256);
    ASSERT_EQ (options.settings.size(), 2u);
    EXPECT_EQ (options.settings[0], std::make_pair ((int) param::zovaz, 80.0f));
    EXPECT_EQ (options.settings[1], std::make_pair ((int) param::oversample, 2.0f));
    EXPECT_EQ (options.input.getFileName(), "in.wav");
    EXPECT_EQ (options.output.getFileName(), "out.wav");
    EXPECT_EQ (options.plugin, juce::File());
}

TEST (RenderArguments, AnArgumentThatIsNotUtf8IsRefused)
{
    const char* argv[] { "cindral-render", "--plugin", "\xef.//" };
    EXPECT_THROW (argumentsFromCommandLine (3, argv), Failure);
    EXPECT_EQ (argumentsFromCommandLine (2, argv), juce::StringArray ("--plugin"));
}

TEST (RenderInput, ReadsWavAndAiffAsWritten)
{
    struct Case
    {
        const char* file;
        int channels, samples;
        double rate;
    };

    for (const auto& c : { Case { "stereo-16bit.wav", 2, 32, 48000.0 }, Case { "mono-24bit.wav", 1, 24, 44100.0 },
                           Case { "stereo-float.wav", 2, 16, 48000.0 }, Case { "stereo-16bit.aiff", 2, 20, 44100.0 } })
    {
        SCOPED_TRACE (c.file);
        const auto audio = readInputAudio (corpusFile (c.file).createInputStream(), c.file);
        EXPECT_EQ (audio.samples.getNumChannels(), c.channels);
        EXPECT_EQ (audio.samples.getNumSamples(), c.samples);
        EXPECT_EQ (audio.sampleRate, c.rate);
        EXPECT_GT (audio.samples.getMagnitude (0, 0, c.samples), 0.1f);
    }
}

TEST (RenderInput, AHeaderThatLiesIsRefusedBeforeAnythingIsAllocated)
{
    const auto wav = corpusBytes ("stereo-16bit.wav");
    ASSERT_GT (wav.getSize(), 0u);

    // A copy of the file with one 32-bit field of a chunk's content changed.
    const auto withField = [&wav] (const char* chunk, int offset, juce::uint32 value)
    {
        auto copy = wav;
        auto* bytes = static_cast<char*> (copy.getData());
        const auto at = std::search (bytes, bytes + copy.getSize(), chunk, chunk + 4) - bytes;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
        std::memcpy (bytes + at + offset, &littleEndian, sizeof (littleEndian));
        return copy;
    };

    // JUCE's reader would allocate such a chunk's stated size.
    const auto withChunkAfterTheAudio = [&wav] (const char* id, juce::uint32 statedSize)
    {
        auto copy = wav;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (statedSize);
        copy.append (id, 4);
        copy.append (&littleEndian, sizeof (littleEndian));
        return copy;
    };

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "data beyond the end of the file", withField ("data", 4, 0x7ffffff0) },
        { "a 1 kHz sample rate", withField ("fmt ", 12, 1000) },
        { "a chunk larger than the file", withChunkAfterTheAudio ("inst", 0xfffffeff) },
        { "zero-bit samples", corpusBytes ("zero-bit-samples.aiff") },
        { "no audio format", juce::MemoryBlock ("RIFF0000WAVE", 12) },
    };

    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_THROW (readBytes (block), Failure);
    }
}

} // namespace
} // namespace cindral::tools
