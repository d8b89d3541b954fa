/*
 * Checks the command-line parser and the audio-file reader that the render tool is built on,
 * without rendering anything. The parser tests hand over lists of arguments and look at the
 * options that come back or at the text of the Failure thrown. The reader tests open small corpus
 * files, or patch their bytes in memory and pass them through readBytes, so that one damaged field
 * can be tried at a time. Tables of cases drive most tests, and SCOPED_TRACE names the case that
 * failed.
 */
#include "AudioInput.h"
#include "RenderArguments.h"
#include "shared/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace cindral::tools
{
namespace
{

juce::File corpusFile (const char* name)
{
    return juce::File (CINDRAL_TEST_SOURCE_DIR).getChildFile ("fuzz/corpus/audio_input").getChildFile (name);
}

// The stream refers to the block's memory instead of copying it, so the block has to outlive the
// read. A temporary passed as the argument does, as it lives until the end of the calling
// expression.
InputAudio readBytes (const juce::MemoryBlock& bytes)
{
    return readInputAudio (std::make_unique<juce::MemoryInputStream> (bytes, false), "test");
}

// The result of the load is not reported: a file that cannot be opened gives an empty block, so
// code that patches bytes at fixed positions needs a block it knows is filled.
juce::MemoryBlock corpusBytes (const char* name)
{
    juce::MemoryBlock bytes;
    corpusFile (name).loadFileAsData (bytes);
    return bytes;
}

TEST (RenderArguments, ACommandLineTheToolCannotUseIsRefusedWithAMessage)
{
    // Each text is a fragment that must occur somewhere in the message, so wording around it may
    // change freely. The cases sit close to what is accepted: 100.5 is half a step past the top of
    // 0 .. 100, a toggle gets 0.5, and 32 is refused although 32f is a valid depth. Three plain
    // names without --out-dir are refused with the same message as no names at all.
    const std::pair<juce::StringArray, const char*> refused[] {
        { {}, "give an output file" },
        { { "--rate" }, "--rate needs a value" },
        { { "--bogus", "out.wav" }, "unknown option '--bogus' (see --help)" },
        { { "-", "out.wav" }, "unknown option '-'" },
        { { "--set", "zovaz=1e999", "out.wav" }, "not a number" },
        { { "--set", "nothing=1", "out.wav" }, "unknown parameter id 'nothing'" },
        { { "--set", "zovaz=100.5", "out.wav" }, "zovaz takes 0 .. 100 %" },
        { { "--set", "freq=20", "out.wav" }, "freq takes 80 .. 12000 Hz" },
        { { "--set", "delta=0.5", "out.wav" }, "0 (off) | 1 (on)" },
        { { "--set", "lfoShape=1.5", "out.wav" }, "5 Sample & Hold" },
        { { "--set", "scatterSeed=0", "out.wav" }, "1 .. 9999" },
        { { "--block", "1e10", "out.wav" }, "--block must be" },
        { { "--rate", "nan", "out.wav" }, "not a number" },
        { { "--scale", "3", "--screenshot", "out.png" }, "--scale must be" },
        { { "--screenshot", "-o.png" }, "a name that starts with a dash" },
        { { "--render-quality", "16x", "out.wav" }, "--render-quality takes" },
        { { "--bits", "32", "out.wav" }, "--bits takes 16, 24 or 32f" },
        { { "--format", "mp3", "out.wav" }, "--format takes wav or flac" },
        { { "--bits", "32f", "in.wav", "out.flac" }, "FLAC holds 16 or 24-bit samples" },
        { { "--out-dir", "renders" }, "--out-dir needs at least one input file" },
        { { "a.wav", "b.wav", "c.wav" }, "give an output file" },
    };

    for (const auto& [args, message] : refused)
    {
        SCOPED_TRACE (args.joinIntoString (" ").toStdString());
        // A try block is used instead of EXPECT_THROW because the message has to be examined as
        // well. An exception of another type is not caught here and fails the test through the
        // framework.
        try
        {
            parseRenderArguments (args);
            // Reached only when the parser returned normally, which is the failure this test looks
            // for.
            ADD_FAILURE() << "accepted";
        }
        catch (const Failure& failure)
        {
            EXPECT_TRUE (failure.message.contains (message)) << failure.message;
        }
    }
}

TEST (RenderArguments, ReadsEveryOptionWithoutActingOnIt)
{
    const auto options = parseRenderArguments ({ "--preset", "Init", "--set", "zovaz=80", "--rate", "96000",
                                                 "--block", "256", "--quality", "8x", "--render-quality", "8X-Linear",
                                                 "--realtime", "--bits", "16", "in.wav", "out.flac" });

    EXPECT_EQ (options.preset, "Init");
    EXPECT_EQ (options.rate, 96000.0);
    EXPECT_EQ (options.blockSize, 256);
    // The two quality options end up in different places: --render-quality gives this index, and
    // its value is accepted with a capital X, while --quality becomes a parameter setting.
    EXPECT_EQ (options.renderQuality, 3);
    EXPECT_TRUE (options.realtime);
    ASSERT_EQ (options.settings.size(), 2u);
    EXPECT_EQ (options.settings[0], std::make_pair ((int) param::zovaz, 80.0f));
    // --quality 8x is stored as the oversample parameter's plain value 2, in the same list as the
    // --set pairs and after them, since it came later on the command line.
    EXPECT_EQ (options.settings[1], std::make_pair ((int) param::oversample, 2.0f));
    ASSERT_EQ (options.inputs.size(), 1);
    EXPECT_EQ (options.inputs[0].getFileName(), "in.wav");
    EXPECT_EQ (options.output.getFileName(), "out.flac");
    // No --format was given, so the format comes from the output name's .flac ending.
    EXPECT_EQ (options.format, OutputFormat::Flac);
    EXPECT_EQ (options.depth, SampleDepth::Int16);
    EXPECT_EQ (options.plugin, juce::File());
}

TEST (RenderArguments, TakesNoArgumentThatStartsWithADashForAFileExceptAfterTheEndOfOptions)
{
    EXPECT_TRUE (parseRenderArguments ({ "-h", "out.wav" }).help);
    EXPECT_TRUE (parseRenderArguments ({ "--version" }).version);

    // The dash in pitch=-12 is harmless because the text is taken as the value of --set. After the
    // bare -- both remaining arguments count as file names, the last one being the output.
    const auto dashed = parseRenderArguments ({ "--set", "pitch=-12", "--", "-in.wav", "--out.wav" });
    EXPECT_EQ (dashed.settings[0], std::make_pair ((int) param::pitch, -12.0f));
    EXPECT_EQ (dashed.inputs[0].getFileName(), "-in.wav");
    EXPECT_EQ (dashed.output.getFileName(), "--out.wav");

    // With --out-dir every plain name is an input, including the last, which would otherwise be
    // the output; that is why the output stays an empty File.
    const auto batch = parseRenderArguments ({ "--out-dir", "renders", "--format", "FLAC", "a.wav", "b.ogg", "c.flac" });
    EXPECT_EQ (batch.outputDirectory.getFileName(), "renders");
    EXPECT_EQ (batch.inputs.size(), 3);
    EXPECT_EQ (batch.output, juce::File());
    EXPECT_EQ (batch.format, OutputFormat::Flac);
}

TEST (RenderArguments, AnArgumentThatIsNotUtf8IsRefused)
{
    // The byte 0xef opens a three-byte UTF-8 sequence, but the full stop after it is not a
    // continuation byte, so the text is malformed. Passing a count of 2 leaves that argument out,
    // and the same array is then accepted, with the program's name dropped from the result.
    const char* argv[] { "cindral-render", "--plugin", "\xef.//" };
    EXPECT_THROW (argumentsFromCommandLine (3, argv), Failure);
    EXPECT_EQ (argumentsFromCommandLine (2, argv), juce::StringArray ("--plugin"));
}

TEST (RenderInput, ReadsWavAndAiffAsWritten)
{
    // The sample count is per channel, not the total over both channels.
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
    }
}

// Sample values decoded by hand from the files' bytes: a byte-order, sign or scaling fault
// shows here even where the sizes are right.
TEST (RenderInput, ReadsTheSampleValuesTheFilesHold)
{
    // The 16-bit values are written as the stored integer over 32768, the full scale of a signed
    // 16-bit sample. Swapped bytes would show at once: 5910 is 0x1716, and read the wrong way
    // round it is 0x1617, or 5655, which gives about 0.173 instead of 0.180.
    struct Sample
    {
        const char* file;
        int channel, index;
        float value;
    };

    const Sample samples[] {
        { "stereo-16bit.wav", 0, 1, 5910.0f / 32768.0f },   { "stereo-16bit.wav", 1, 4, 18640.0f / 32768.0f },
        { "stereo-16bit.wav", 0, 12, -8850.0f / 32768.0f }, { "stereo-16bit.aiff", 0, 1, 5910.0f / 32768.0f },
        { "stereo-16bit.aiff", 1, 1, 0.0f },                { "stereo-16bit.aiff", 0, 13, -13755.0f / 32768.0f },
        { "mono-24bit.wav", 0, 1, 0.14091492f },           { "mono-24bit.wav", 0, 17, -0.44146276f },
        { "stereo-float.wav", 0, 1, 0.19866933f },         { "stereo-float.wav", 1, 1, -0.19866933f },
        { "stereo-float.wav", 1, 15, -0.14112001f },
    };

    for (const auto& s : samples)
    {
        const auto audio = readInputAudio (corpusFile (s.file).createInputStream(), s.file);
        // The tolerance is far below one 16-bit step (about 0.00003) and only a few 24-bit steps
        // wide, so it allows for float rounding but not for a wrong sample.
        EXPECT_NEAR (audio.samples.getSample (s.channel, s.index), s.value, 1.0e-6f)
            << s.file << ", channel " << s.channel << ", sample " << s.index;
    }
}

/** The file with one more chunk in front of its others, the container's size grown to match. */
juce::MemoryBlock withChunkFirst (const juce::MemoryBlock& file, const char* id, const juce::MemoryBlock& content)
{
    // The file must hold at least the 12-byte container header: a four-byte id, a four-byte size
    // and a four-byte type. The new chunk goes in right after it, so a reader meets it before the
    // format and the audio. The id must have four characters. No padding byte is written, so the
    // content needs an even length, as all the cases below have.
    const auto* bytes = static_cast<const char*> (file.getData());
    // AIFF files start with FORM and store their sizes big-endian; the WAV files used here store
    // them little-endian. The same flag decides how the old size is read and how both new ones are
    // written.
    const auto bigEndian = std::memcmp (bytes, "FORM", 4) == 0;
    const auto writeSize = [bigEndian] (juce::MemoryOutputStream& out, juce::uint32 size)
    {
        bigEndian ? out.writeIntBigEndian ((int) size) : out.writeInt ((int) size);
    };
    const auto containerSize = bigEndian ? juce::ByteOrder::bigEndianInt (bytes + 4) : juce::ByteOrder::littleEndianInt (bytes + 4);

    juce::MemoryOutputStream out;
    out.write (bytes, 4);
    // The container grows by the content plus 8 bytes for the new chunk's id and size, so 6 bytes
    // of content add 14.
    writeSize (out, containerSize + 8 + (juce::uint32) content.getSize());
    out.write (bytes + 8, 4);
    out.write (id, 4);
    writeSize (out, (juce::uint32) content.getSize());
    // This writes the block's raw bytes with no length in front, as the size field has just been
    // written.
    out << content;
    out.write (bytes + 12, file.getSize() - 12);
    return out.getMemoryBlock();
}

TEST (RenderInput, MetadataChunksAreSteppedOver)
{
    // JUCE's readers of these trust what they find: a count of 65,535 markers in two bytes
    // makes hundreds of thousands of entries, and the category and XML readers read past the
    // chunk's end (only the sanitizer build sees that; the fuzz seeds hold such files).
    const std::tuple<const char*, const char*, juce::MemoryBlock> cases[] {
        { "stereo-16bit.aiff", "MARK", juce::MemoryBlock ("\xff\xff", 2) },
        { "stereo-16bit.aiff", "COMT", juce::MemoryBlock ("\xff\xff", 2) },
        { "stereo-16bit.aiff", "cate", juce::MemoryBlock ("\0\0\0\0Ab", 6) },
        { "stereo-16bit.wav", "axml", juce::MemoryBlock ("<a>&#x", 6) },
        { "stereo-16bit.wav", "LIST", juce::MemoryBlock ("INFOIART\xff\xff\xff\x0f", 12) },
    };

    for (const auto& [file, id, content] : cases)
    {
        SCOPED_TRACE (id);
        // The untouched file is read by the same route, so a difference can only come from the
        // inserted chunk.
        const auto plain = readBytes (corpusBytes (file));
        const auto withMetadata = readBytes (withChunkFirst (corpusBytes (file), id, content));

        // The loops below index both buffers by the plain file's length, so a shorter result has
        // to end the test here.
        ASSERT_EQ (withMetadata.samples.getNumSamples(), plain.samples.getNumSamples());
        for (int channel = 0; channel < plain.samples.getNumChannels(); ++channel)
            for (int i = 0; i < plain.samples.getNumSamples(); ++i)
                EXPECT_EQ (withMetadata.samples.getSample (channel, i), plain.samples.getSample (channel, i));
    }
}

TEST (RenderInput, AHeaderThatLiesIsRefusedBeforeAnythingIsAllocated)
{
    const auto wav = corpusBytes ("stereo-16bit.wav");
    // An empty block would leave nothing for the edits below to find or overwrite.
    ASSERT_GT (wav.getSize(), 0u);

    // A copy of the file with one 32-bit field of a chunk's content changed.
    const auto withField = [&wav] (const char* chunk, int offset, juce::uint32 value)
    {
        // The offset counts from the chunk's id, not from its content: 4 is the size field and 8
        // the first content byte. The first match of the four characters is taken, and the id must
        // be present in the file.
        auto copy = wav;
        auto* bytes = static_cast<char*> (copy.getData());
        const auto at = std::search (bytes, bytes + copy.getSize(), chunk, chunk + 4) - bytes;
        // WAV fields are little-endian, so the bytes are swapped only where the host is
        // big-endian.
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
        std::memcpy (bytes + at + offset, &littleEndian, sizeof (littleEndian));
        return copy;
    };

    // JUCE's reader would allocate such a chunk's stated size.
    const auto withChunkAfterTheAudio = [&wav] (const char* id, juce::uint32 statedSize)
    {
        // Only an id and a size are appended, with no content behind them, and the container's own
        // size is left as it was.
        auto copy = wav;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (statedSize);
        copy.append (id, 4);
        copy.append (&littleEndian, sizeof (littleEndian));
        return copy;
    };

    // The channel case overwrites two 16-bit fields at once: the low half of 0xffff0001 keeps the
    // format tag at 1, plain PCM, and the high half sets 65,535 channels. The sample rate is found
    // at 12, four bytes into the fmt content.
    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "data beyond the end of the file", withField ("data", 4, 0x7ffffff0) },
        { "a 1 kHz sample rate", withField ("fmt ", 12, 1000) },
        // JUCE would assert and grow its channel set once for each channel past 896.
        { "65,535 channels", withField ("fmt ", 8, 0xffff0001) },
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
