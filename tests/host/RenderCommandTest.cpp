// The render tool as a producer runs it: the built cindral-render on real files, its status, its
// messages and what it writes; and its writer's quantisation and dither on known signals.
#include "AudioInput.h"
#include "AudioOutput.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace cindral::tools
{
namespace
{

constexpr double kRate = 48000.0;
// A quarter of a second at 48 kHz.
constexpr int kLength = 12000;

struct Result
{
    // Stays -1 when the shell can't be started, which matches neither 0 nor 1, the statuses the
    // tests expect.
    int status = -1;
    juce::String output; // standard output and error together
};

/** Runs the tool in the folder, where the arguments' relative names lead. */
Result runTool (const juce::File& folder, const juce::StringArray& args)
{
    // The shell takes the folder as $0 and the tool with its arguments as "$@", so a name with a
    // space, such as the preset "Well Done", stays one argument. exec puts the tool in the shell's
    // place, so the exit code is the tool's own. If cd fails, the tool doesn't run.
    juce::StringArray command { "/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", folder.getFullPathName(), CINDRAL_RENDER };
    command.addArray (args);

    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};
    // Reads until the output ends, before waiting for the exit: a tool that filled the pipe with
    // nobody reading would block and never finish.
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), output };
}

/** Two tones at -12 dBFS, a different pair in each channel, with a fade in and out. */
juce::AudioBuffer<float> twoTones (int channels, double firstHz)
{
    juce::AudioBuffer<float> audio (channels, kLength);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < kLength; ++i)
        {
            const auto t = i / kRate;
            // Half a sine over the length: 0 at the first sample, 1 at sample 6000 and close to 0
            // at the last, so the signal has no click at either end.
            const auto fade = std::sin (juce::MathConstants<double>::pi * i / kLength);
            // Each further channel is a quarter of firstHz higher. For 220 Hz the left has 220 and
            // 594 Hz, the right 275 and 742.5 Hz, so swapped or merged channels show as a
            // difference.
            const auto f = firstHz * (1.0 + 0.25 * ch);
            // Two tones of 0.125 each keep the sum within 0.25, which is the -12 dBFS of the peak.
            audio.setSample (ch, i, (float) (0.125 * fade * (std::sin (2.0 * juce::MathConstants<double>::pi * f * t)
                                                              + std::sin (2.0 * juce::MathConstants<double>::pi * 2.7 * f * t))));
        }
    return audio;
}

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, not the
// test that called it.
void writeFile (const juce::File& file, const juce::AudioBuffer<float>& audio, juce::AudioFormat&& format, int bits)
{
    // JUCE opens an existing file for appending, so an old one has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), kRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // A writer owns its stream once created, but a failed createWriterFor leaves it with the
    // caller. Releasing only after the null check means the stream has one owner on either path.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// What readFile found in a file. The defaults, no samples and 0 bits, stand for a file no format
// could read.
struct ReadBack
{
    juce::AudioBuffer<float> samples;
    int bits = 0;
    bool isFloat = false;
    juce::String format;
};

ReadBack readFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // By its content, whatever the name's extension says.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file.createInputStream()));
    if (reader == nullptr)
        return {};
    ReadBack read { juce::AudioBuffer<float> ((int) reader->numChannels, (int) reader->lengthInSamples),
                    (int) reader->bitsPerSample, reader->usesFloatingPointData, reader->getFormatName() };
    // Integer samples arrive as floats with full scale at 1.0, so files of different depths can be
    // compared directly.
    reader->read (&read.samples, 0, read.samples.getNumSamples(), 0, true, true);
    return read;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // A different shape returns a value far above any tolerance used here, so a file a single
    // sample too long or too short fails the comparison. Two empty buffers give 0, so callers
    // check the tool's status first.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 1.0e9f;
    auto largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

class RenderCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.createDirectory();
        // The WAV and the FLAC hold the same 24-bit samples, which the test comparing their
        // renders relies on.
        writeFile (file ("tones.wav"), twoTones (2, 220.0), juce::WavAudioFormat(), 24);
        writeFile (file ("tones.flac"), twoTones (2, 220.0), juce::FlacAudioFormat(), 24);
        writeFile (file ("mono16.wav"), twoTones (1, 330.0), juce::WavAudioFormat(), 16);
        // JUCE writes a 32-bit WAV as floating point, so this is the float input.
        writeFile (file ("float.wav"), twoTones (2, 110.0), juce::WavAudioFormat(), 32);
        writeFile (file ("tones.ogg"), twoTones (2, 220.0), juce::OggVorbisAudioFormat(), 16);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    Result run (const juce::StringArray& args) const { return runTool (folder, args); }

    // An unused name is picked for each test, so files left by an earlier run can't be mistaken
    // for the tool's output. TearDown deletes the folder with all in it.
    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("cindral-render-test", {}) };
};

TEST_F (RenderCommand, AnswersEachCommandLineWithItsStatusMessageAndFiles)
{
    struct Case
    {
        juce::StringArray args;
        int status;
        // Looked for anywhere in the joined standard output and error, so it need only be a part
        // of the text.
        const char* message;
        juce::StringArray written, notWritten;
    };

    // The cases run in order in one folder and share its files. No case may write out.wav, or the
    // later checks that a refused command left none would fail. "--" ends the options, so
    // -dash.wav after it is a file name. In the batch with missing.wav the files around the
    // failure must still be written, though the status is 1. tones.wav and tones.flac both map to
    // same/tones.wav, so the second is turned down and the first stays.
    const Case cases[] {
        { { "--help" }, 0, "--out-dir DIR", {}, {} },
        { { "-h" }, 0, "-V, --version", {}, {} },
        { { "-V" }, 0, "cindral-render (The Cindral) " CINDRAL_VERSION, {}, {} },
        { { "--version" }, 0, "Licensed under the GNU General Public License v3.0", {}, {} },
        { { "--bogus", "tones.wav", "out.wav" }, 1, "unknown option '--bogus' (see --help)", {}, { "out.wav" } },
        { { "-x", "out.wav" }, 1, "unknown option '-x'", {}, { "out.wav" } },
        { { "--set", "zovaz=500", "tones.wav", "out.wav" }, 1, "zovaz takes 0 .. 100 %", {}, { "out.wav" } },
        { { "--set", "drivePlace=3", "tones.wav", "out.wav" }, 1, "0 Stereo | 1 Mid | 2 Side", {}, { "out.wav" } },
        { { "--plugin", "-x", "out.wav" }, 1, "a name that starts with a dash", {}, { "out.wav" } },
        { { "--bits", "32f", "tones.wav", "out.flac" }, 1, "FLAC holds 16 or 24-bit samples", {}, { "out.flac" } },
        { { "--set", "mix=0", "--", "tones.wav", "-dash.wav" }, 0, "-dash.wav", { "-dash.wav" }, {} },
        { { "--out-dir", "batch", "tones.wav", "missing.wav", "mono16.wav" }, 1,
          "rendered 2 of 3 files, 1 failed", { "batch/tones.wav", "batch/mono16.wav" }, { "batch/missing.wav" } },
        { { "--out-dir", "same", "tones.wav", "tones.flac" }, 1,
          "already written from another input of the same name", { "same/tones.wav" }, {} },
        { { "--out-dir", ".", "tones.wav", "tones.flac" }, 1, "would replace one of the inputs", {}, {} },
        { { "--out-dir", "-o", "tones.wav" }, 1, "a name that starts with a dash", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" ").toStdString());
        const auto result = run (c.args);
        EXPECT_EQ (result.status, c.status) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        for (const auto& name : c.written)
            EXPECT_TRUE (file (name).existsAsFile()) << name;
        for (const auto& name : c.notWritten)
            EXPECT_FALSE (file (name).exists()) << name;
    }

    // Help never renders the demo into a file named after the option.
    EXPECT_FALSE (file ("-h").exists());
}

TEST_F (RenderCommand, ReadsEveryFormatAndWritesTheDepthAskedForOrTheInputsOwn)
{
    struct Case
    {
        const char* input;
        // Empty where the output is to follow the input's own depth. Ogg Vorbis has no such depth,
        // and 24 bits are expected for it.
        juce::StringArray options;
        const char* output;
        int bits;
        bool isFloat;
        // The format found by readFile from the content, so g.out must really be FLAC although its
        // name doesn't say so.
        const char* format;
    };

    const Case cases[] {
        { "tones.wav", {}, "a.wav", 24, false, "WAV file" },
        { "mono16.wav", {}, "b.wav", 16, false, "WAV file" },
        { "float.wav", {}, "c.wav", 32, true, "WAV file" },
        { "tones.ogg", {}, "d.wav", 24, false, "WAV file" },
        { "tones.wav", {}, "e.flac", 24, false, "FLAC file" },
        { "tones.flac", { "--bits", "16" }, "f.wav", 16, false, "WAV file" },
        { "tones.wav", { "--format", "flac", "--bits", "16" }, "g.out", 16, false, "FLAC file" },
        { "mono16.wav", { "--bits", "32f" }, "h.wav", 32, true, "WAV file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        // A copy, since the cases are const; the options go first and the two file names last.
        auto args = c.options;
        args.addArray ({ "--set", "mix=0", c.input, c.output });
        const auto result = run (args);
        ASSERT_EQ (result.status, 0) << result.output;

        // At MIX 0 the output is the input, delayed by the latency the tool takes off again.
        const auto written = readFile (file (c.output));
        const auto input = readFile (file (c.input));
        EXPECT_EQ (written.format, c.format);
        EXPECT_EQ (written.bits, c.bits);
        EXPECT_EQ (written.isFloat, c.isFloat);
        // A 16-bit step is about 3.1e-5, and dither with rounding stays under two of them, 6.1e-5,
        // so 1.0e-4 is enough. A 24-bit step is about 1.2e-7 and isn't dithered, so 1.0e-6 leaves
        // several steps. Lengths must match too, so latency has to be removed without losing the
        // end.
        EXPECT_LE (largestDifference (written.samples, input.samples), c.bits == 16 ? 1.0e-4f : 1.0e-6f);
    }
}

TEST_F (RenderCommand, AFlacInputRendersAsTheSameSamplesInAWav)
{
    ASSERT_EQ (run ({ "--preset", "Well Done", "tones.wav", "from-wav.wav" }).status, 0);
    ASSERT_EQ (run ({ "--preset", "Well Done", "tones.flac", "from-flac.wav" }).status, 0);
    // Exactly zero can be asked for because FLAC is lossless and both renders are 24-bit, which
    // quantise rounds without random noise.
    EXPECT_EQ (largestDifference (readFile (file ("from-wav.wav")).samples, readFile (file ("from-flac.wav")).samples), 0.0f);
}

// A new instance plays Init, which is no program: --preset Off (program 0) loads Off, and so
// renders what Off's controls set out to play, not Init.
TEST_F (RenderCommand, ThePresetNamedLoadsEvenWhenItIsTheProgramTheInstanceStartsAt)
{
    ASSERT_EQ (run ({ "tones.wav", "init.wav" }).status, 0);
    ASSERT_EQ (run ({ "--preset", "Off", "tones.wav", "off.wav" }).status, 0);
    ASSERT_EQ (run ({ "--set", "zovaz=0", "tones.wav", "off-by-hand.wav" }).status, 0);
    // Shows that Init and Off sound different. Without it, the exact match below would also hold
    // for a tool that ignored --preset.
    EXPECT_GT (largestDifference (readFile (file ("init.wav")).samples, readFile (file ("off.wav")).samples), 0.01f);
    // Init with zovaz set to 0 must equal Off sample for sample.
    EXPECT_EQ (largestDifference (readFile (file ("off-by-hand.wav")).samples, readFile (file ("off.wav")).samples), 0.0f);
}

TEST_F (RenderCommand, EachFileOfABatchRendersAsItDoesOnItsOwn)
{
    // A loud file first: what it leaves in the compressor, auto gain or the LFO must not reach
    // the quiet one.
    auto loud = twoTones (2, 90.0);
    // The peak rises from at most 0.25 to at most 1.75, above full scale, so the file is written
    // as 32-bit float, which doesn't clip it.
    loud.applyGain (7.0f);
    writeFile (file ("loud.wav"), loud, juce::WavAudioFormat(), 32);
    auto quiet = twoTones (2, 440.0);
    quiet.applyGain (0.1f);
    writeFile (file ("quiet.wav"), quiet, juce::WavAudioFormat(), 32);

    // Both runs share these options, so the only difference between them is the loud file that
    // comes before the quiet one.
    const juce::StringArray sound { "--preset", "Well Done", "--set", "lfoVolOn=1", "--set", "lfoRetrig=0" };
    auto batch = sound;
    batch.addArray ({ "--out-dir", "batch", "loud.wav", "quiet.wav" });
    auto alone = sound;
    alone.addArray ({ "quiet.wav", "alone.wav" });

    ASSERT_EQ (run (batch).status, 0);
    ASSERT_EQ (run (alone).status, 0);
    // The inputs are float and so are the renders, which keeps dither out of it: any difference
    // comes from what the first file left behind.
    EXPECT_EQ (largestDifference (readFile (file ("batch/quiet.wav")).samples, readFile (file ("alone.wav")).samples), 0.0f);
}

// TPDF dither of one step each way: the error has the mean of nothing and the variance of a
// quarter step squared (a sixth from the dither, a twelfth from rounding), whatever the signal,
// and never reaches two steps.
TEST (RenderOutput, SixteenBitsAreDitheredWithTriangularNoiseOfOneStep)
{
    constexpr int kSamples = 200000;
    constexpr double kStep = 1.0 / 32768.0;

    // Levels in 16-bit steps: silence, a quarter step, the midpoint where rounding could go either
    // way, and a larger value between two steps. Plain rounding would give the quarter step a
    // constant error of -0.25 and fail the mean.
    for (const auto level : { 0.0, 0.25, 0.5, 1000.37 })
    {
        SCOPED_TRACE (level);
        juce::AudioBuffer<float> audio (1, kSamples);
        for (int i = 0; i < kSamples; ++i)
            audio.setSample (0, i, (float) (level * kStep));

        // A fixed seed makes each run draw the same noise, so the test can't pass one time and
        // fail the next.
        juce::Random noise (7);
        const auto stored = quantise (audio, SampleDepth::Int16, noise);

        double sum = 0.0, squares = 0.0, largest = 0.0;
        for (int i = 0; i < kSamples; ++i)
        {
            // Stored samples fill 32 bits from the top, so one 16-bit step is 65536. For the level
            // 1000.37, a stored 65536000 is 1000 steps and the error is -0.37.
            const auto error = stored.getSample (0, i) / 65536.0 - level;
            sum += error;
            squares += error * error;
            largest = juce::jmax (largest, std::abs (error));
        }
        // Over 200000 samples the mean strays by about 0.5 / sqrt (200000), or 0.001 steps, so
        // 0.01 leaves ample room without hiding a real bias.
        EXPECT_NEAR (sum / kSamples, 0.0, 0.01);
        EXPECT_NEAR (squares / kSamples, 0.25, 0.01);
        EXPECT_LT (largest, 2.0);
    }
}

TEST (RenderOutput, TwentyFourBitsRoundWithoutDitherAndClipBeyondFullScale)
{
    juce::AudioBuffer<float> audio (1, 5);
    const float values[] { 0.5f, -0.25f, 1.5f, -1.0f, -2.0f };
    for (int i = 0; i < 5; ++i)
        audio.setSample (0, i, values[i]);

    juce::Random noise (7);
    const auto stored = quantise (audio, SampleDepth::Int24, noise);
    // Full scale is 2^23 steps: 0.5 gives 0x400000 and -0.25 gives -0x200000. The range isn't
    // symmetric, so 1.5 stops at 0x7fffff while -1.0 fits exactly at -0x800000, where -2.0 also
    // stops. The factor 256 moves 24 bits to the top of 32.
    const int expected[] { 0x400000, -0x200000, 0x7fffff, -0x800000, -0x800000 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (stored.getSample (0, i), expected[i] * 256) << i;

    const auto overs = findOvers (audio);
    // Only 1.5 and -2.0 count; -1.0 is at full scale, not over it. The peak is a magnitude, so
    // -2.0 is reported as 2.0.
    EXPECT_EQ (overs.count, 2);
    EXPECT_EQ (overs.peak, 2.0f);
}

TEST (RenderInput, ACompressedFileClaimingMoreThanTheToolReadsIsRefused)
{
    juce::MemoryBlock bytes;
    {
        // The writer owns the memory stream, and both go at the end of this scope. That completes
        // the FLAC data in bytes, so it must happen before anything reads the block.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (
            new juce::MemoryOutputStream (bytes, false), kRate, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (twoTones (2, 220.0), 0, kLength));
    }

    // The untouched file has to read properly first, which ties the refusal below to the changed
    // frame count alone. The stream reads bytes in place without a copy.
    const auto read = readInputAudio (std::make_unique<juce::MemoryInputStream> (bytes, false), "tones.flac");
    EXPECT_EQ (read.samples.getNumSamples(), kLength);
    EXPECT_EQ (read.depth, SampleDepth::Int16);

    // STREAMINFO follows "fLaC" and its block's header; its 36-bit count of frames ends at byte
    // 26. 2^28 stereo frames claimed in a few kilobytes.
    auto* info = static_cast<juce::uint8*> (bytes.getData());
    // Only the low four bits of byte 21 belong to the frame count, as its highest bits. The upper
    // four are part of the sample depth and must be kept, or the file would be wrong in another
    // way too.
    info[21] &= 0xf0;
    // The lower 32 bits of the count, highest byte first: 0x10000000 is 2^28, or 268435456 frames.
    const juce::uint8 frames[] { 0x10, 0, 0, 0 };
    std::memcpy (info + 22, frames, sizeof (frames));
    try
    {
        readInputAudio (std::make_unique<juce::MemoryInputStream> (bytes, false), "lying.flac");
        // Reached only if the read returns instead of throwing.
        ADD_FAILURE() << "read";
    }
    catch (const Failure& failure)
    {
        // The message is checked so that a failure for some other reason, such as an unreadable
        // file, doesn't pass as this refusal.
        EXPECT_TRUE (failure.message.contains ("compressed file")) << failure.message;
    }
}

} // namespace
} // namespace cindral::tools
