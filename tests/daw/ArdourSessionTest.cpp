// The plug-in in a real DAW: Ardour, driven headless by its Lua session tool with the Dummy
// backend, loads the built VST3 and LV2 on a track each, bounces a generated signal through
// them, saves, loads the session again and bounces once more. Both bounces of a format must be
// bit-identical, and each must match what cindral-render makes of the same signal through the
// built VST3.
//
// Ardour's folders live in the build tree (configuration, plug-in cache, session) and HOME is a
// temporary folder, so nothing of the user's is read or written.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kEngineBlock = 512;
constexpr int kLength = 48000;

// Ardour bounces in chunks of this many samples whatever the engine's block size; the reference
// renders in the same blocks, although the plug-in bounces the same at any block size.
constexpr int kBounceBlock = 8192;

// Ardour fades every region in and out over 64 samples; the signal keeps clear of both ends so
// that the fades change nothing of it.
constexpr int kQuietEnds = 256;

constexpr int kTimeoutMs = 60000;

// The render tool's reference is written in 24 bits: one step of 24-bit quantisation, with room to spare.
constexpr float kRenderTolerance = 2.0e-7f;

const juce::String kArdourLua = "ardour7-lua";
const juce::String kArdourLibraries = "/usr/lib/ardour7";
const juce::StringArray kFormats { "VST3", "LV2" };

// The session is saved away from the defaults: a factory program on both tracks, then a few
// controls moved on the VST3, by their name and their value as Ardour sets it (0..1 over each
// range, which is linear for these), and as the render tool sets them.
const juce::String kPreset = "Well Done";
struct MovedControl
{
    const char* name;
    const char* id;
    float normalised, plain;
};
const MovedControl kMovedOnVst3[] { { "Snap", "snap", 0.8f, 80.0f }, { "Mix", "mix", 0.4f, 40.0f },
                                    { "Output", "output", 0.375f, -6.0f }, { "Width", "width", 0.75f, 150.0f } };

juce::AudioBuffer<float> makeSignal()
{
    juce::AudioBuffer<float> signal (2, kLength);
    signal.clear();
    juce::Random noise (23);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = kQuietEnds; i < kLength - kQuietEnds; ++i)
        {
            const auto t = i / kRate;
            const auto tone = 0.35 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t + ch)
                            + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 1375.0 * t);
            const auto burst = i > kLength / 2 && i < kLength / 2 + 4000 ? 0.3 * (noise.nextDouble() - 0.5) : 0.0;
            signal.setSample (ch, i, (float) (tone + burst));
        }
    }
    return signal;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int firstChannel, int numChannels)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr) << file.getFullPathName();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), kRate, (unsigned int) numChannels, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();

    const juce::AudioBuffer<float> channels (const_cast<float* const*> (audio.getArrayOfReadPointers()) + firstChannel,
                                             numChannels, audio.getNumSamples());
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (channels, 0, channels.getNumSamples()));
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return {};
    }

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** Two mono files, as Ardour keeps a stereo region, joined into one stereo buffer. */
juce::AudioBuffer<float> readStereo (const juce::StringArray& monoFiles)
{
    juce::AudioBuffer<float> stereo (2, kLength);
    stereo.clear();
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto mono = readWav (juce::File (monoFiles[ch]));
        if (mono.getNumChannels() > 0)
            stereo.copyFrom (ch, 0, mono, 0, 0, juce::jmin (kLength, mono.getNumSamples()));
    }
    return stereo;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kLength; ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < 2; ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) kLength) != 0)
            return false;
    return true;
}

/** The plug-in's own session as Ardour saved it with the track of a format: the VST3's in the
    session file (the base64 of the state stream, which carries the plug-in's block after a
    header), the LV2's in the state file of the folder the session file names. */
std::unique_ptr<juce::XmlElement> savedPluginSession (const juce::File& sessionFolder, const juce::String& format)
{
    const auto ardourSession = juce::parseXML (sessionFolder.getChildFile (sessionFolder.getFileName() + ".ardour"));
    if (ardourSession == nullptr)
        return nullptr;

    for (auto* route : ardourSession->getChildByName ("Routes")->getChildIterator())
    {
        if (route->getStringAttribute ("name") != format)
            continue;

        for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
        {
            juce::MemoryBlock state;
            if (auto* vst3 = processor->getChildByName ("vst3"))
            {
                juce::MemoryOutputStream decoded (state, false);
                juce::Base64::convertFromBase64 (decoded, vst3->getChildElementAllSubText ("chunk", {}).trim());
            }
            else if (auto* lv2 = processor->getChildByName ("lv2"))
            {
                const auto stateFile = sessionFolder.getChildFile ("plugins").getChildFile (processor->getStringAttribute ("id"))
                                           .getChildFile (lv2->getStringAttribute ("state-dir")).getChildFile ("state.ttl");
                state.fromBase64Encoding (stateFile.loadFileAsString().fromFirstOccurrenceOf ("StateString> \"", false, false)
                                                                      .upToFirstOccurrenceOf ("\"", false, false));
            }

            const auto* bytes = static_cast<const char*> (state.getData());
            const std::string_view binaryXmlMagic ("VC2!");
            const auto* start = std::search (bytes, bytes + state.getSize(), binaryXmlMagic.begin(), binaryXmlMagic.end());
            if (start != bytes + state.getSize())
                return juce::AudioProcessor::getXmlFromBinary (start, (int) (bytes + state.getSize() - start));
        }
    }
    return nullptr;
}

/** What the session scripts report: "cindral <what> <track> <channel> <file>". */
using Reported = std::map<juce::String, juce::StringArray>;

class ArdourSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (work.deleteRecursively());
        ASSERT_TRUE (home.createDirectory());
        ASSERT_TRUE (work.getChildFile ("session").createDirectory());
    }

    void TearDown() override
    {
        home.deleteRecursively();
    }

    /** Runs a program with Ardour's environment; returns its output, or fails the test. */
    juce::String run (const juce::StringArray& command, const juce::StringArray& extraEnvironment = {})
    {
        juce::StringArray withEnvironment { "env",
            "HOME=" + home.getFullPathName(),
            "XDG_CONFIG_HOME=" + work.getChildFile ("config").getFullPathName(),
            "XDG_CACHE_HOME=" + work.getChildFile ("cache").getFullPathName(),
            "LD_LIBRARY_PATH=" + kArdourLibraries,
            "LV2_PATH=" + juce::File (CINDRAL_LV2_BUNDLE).getParentDirectory().getFullPathName(),
            "CINDRAL_SCRIPTS=" CINDRAL_ARDOUR_SCRIPTS,
            "CINDRAL_SESSION_DIR=" + sessionFolder().getFullPathName(),
            "CINDRAL_SESSION_NAME=" + sessionFolder().getFileName(),
            "CINDRAL_RATE=" + juce::String ((int) kRate),
            "CINDRAL_BLOCK=" + juce::String (kEngineBlock),
            "CINDRAL_LENGTH=" + juce::String (kLength),
            "CINDRAL_LV2_URI=" CINDRAL_LV2_URI,
            "CINDRAL_PRESET=" + kPreset,
            "CINDRAL_VST3_SETTINGS=" + vst3Settings() };
        withEnvironment.addArray (extraEnvironment);
        withEnvironment.addArray (command);

        juce::ChildProcess process;
        if (! process.start (withEnvironment))
        {
            ADD_FAILURE() << "cannot start " << command[0];
            return {};
        }

        // Reads until the program closes its output; the test's own time limit covers a hang.
        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (kTimeoutMs))
        {
            process.kill();
            ADD_FAILURE() << command.joinIntoString (" ") << " did not finish";
        }
        else if (process.getExitCode() != 0)
        {
            ADD_FAILURE() << command.joinIntoString (" ") << " exited with " << (int) process.getExitCode() << ":\n" << output;
        }
        return output;
    }

    Reported runSessionScript (const juce::String& script, const juce::StringArray& extraEnvironment = {})
    {
        Reported reported;
        const auto output = run ({ kArdourLua, juce::String (CINDRAL_ARDOUR_SCRIPTS) + "/" + script }, extraEnvironment);
        for (const auto& line : juce::StringArray::fromLines (output))
        {
            const auto fields = juce::StringArray::fromTokens (line, "\t", "");
            if (fields[0] == "cindral")
                reported[fields[1] + " " + fields[2]].add (fields[fields.size() - 1]);
        }

        if (reported.count ("done ") == 0)
            ADD_FAILURE() << script << " did not finish:\n" << output;
        return reported;
    }

    juce::File sessionFolder() const { return work.getChildFile ("session").getChildFile ("cindral"); }

    static juce::String vst3Settings()
    {
        juce::StringArray settings;
        for (const auto& moved : kMovedOnVst3)
            settings.add (juce::String (moved.name) + "=" + juce::String (moved.normalised));
        return settings.joinIntoString (",");
    }

    /** What cindral-render makes of the input with the settings a format's track holds. */
    juce::AudioBuffer<float> renderReference (const juce::File& vst3Bundle, const juce::File& input, const juce::String& format)
    {
        const auto output = work.getChildFile ("rendered-" + format + ".wav");
        juce::StringArray command { CINDRAL_RENDER, "--plugin", vst3Bundle.getFullPathName(), "--block",
                                    juce::String (kBounceBlock), "--preset", kPreset, "--bits", "24" };
        if (format == "VST3")
            for (const auto& moved : kMovedOnVst3)
                command.addArray ({ "--set", juce::String (moved.id) + "=" + juce::String (moved.plain) });
        command.addArray ({ input.getFullPathName(), output.getFullPathName() });
        run (command);
        return readWav (output);
    }

    const juce::File work { CINDRAL_ARDOUR_WORK_DIR };
    const juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("cindral-ardour-home", {}) };
};

TEST_F (ArdourSession, BouncesMatchAcrossAReloadAndMatchTheRenderTool)
{
    // The plug-in binary sits in <bundle>/Contents/<arch>-linux.
    const auto vst3Bundle = juce::File (CINDRAL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    ASSERT_TRUE (vst3Bundle.isDirectory()) << vst3Bundle.getFullPathName();
    if (! juce::File ("/usr/bin/" + kArdourLua).existsAsFile())
        FAIL() << kArdourLua << " is missing: run tools/setup.sh (Debian's ardour package)";

    // Ardour's Lua tool finds VST3 plug-ins only through its cache, which its scanner writes.
    // The scanner is given a copy in HOME's .vst3, where Ardour looks. Ardour trusts a cache
    // entry only when it is strictly newer than the module, to the second, and the scanner
    // stamps it with the module's own time: the copy's module is backdated a minute first.
    const auto installed = home.getChildFile (".vst3").getChildFile (vst3Bundle.getFileName());
    ASSERT_TRUE (installed.getParentDirectory().createDirectory());
    ASSERT_TRUE (vst3Bundle.copyDirectoryTo (installed));
    for (const auto& module : installed.findChildFiles (juce::File::findFiles, true, "*.so"))
        module.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::minutes (1));
    run ({ kArdourLibraries + "/ardour-vst3-scanner", "--quiet", installed.getFullPathName() });

    const auto sources = runSessionScript ("ardour-setup.lua");
    ASSERT_EQ (sources.count ("repicked-mix VST3"), 1u);
    EXPECT_NEAR (sources.at ("repicked-mix VST3")[0].getFloatValue(), 1.0f, 1.0e-6f)
        << "Well Done picked again after Mix was moved must set Mix back to its 100 %";
    const auto signal = makeSignal();
    for (const auto& format : kFormats)
    {
        ASSERT_EQ (sources.count ("source " + format), 1u) << format;
        const auto& files = sources.at ("source " + format);
        ASSERT_EQ (files.size(), 2) << format;
        for (int ch = 0; ch < 2; ++ch)
            writeWav (juce::File (files[ch]), signal, ch, 1);
    }

    const auto first = runSessionScript ("ardour-bounce.lua", { "CINDRAL_BOUNCE_NAME=first" });
    const auto second = runSessionScript ("ardour-bounce.lua", { "CINDRAL_BOUNCE_NAME=second" });

    const auto input = work.getChildFile ("input.wav");
    writeWav (input, signal, 0, 2);

    juce::StringArray latencies;
    for (const auto& format : kFormats)
    {
        ASSERT_EQ (first.count ("bounce " + format), 1u) << format;
        ASSERT_EQ (second.count ("bounce " + format), 1u) << format;
        const auto before = readStereo (first.at ("bounce " + format));
        const auto after = readStereo (second.at ("bounce " + format));
        const auto reference = renderReference (vst3Bundle, input, format);
        ASSERT_EQ (reference.getNumSamples(), kLength) << format;

        EXPECT_GT (before.getRMSLevel (0, 0, kLength), 0.05f) << format;
        EXPECT_TRUE (bitIdentical (before, after)) << format << ": the bounce after reloading differs by "
                                                   << largestDifference (before, after);
        EXPECT_LE (largestDifference (before, reference), kRenderTolerance) << format << " against cindral-render";

        // The delay Ardour compensates is the one the plug-in reports, the same in both formats
        // and after the reload; the bounces lining up with the render tool's shows it is right.
        ASSERT_EQ (first.count ("latency " + format), 1u) << format;
        const auto latency = first.at ("latency " + format)[0];
        EXPECT_GT (latency.getIntValue(), 0) << format;
        EXPECT_EQ (second.at ("latency " + format)[0], latency) << format;
        latencies.add (latency);
    }
    EXPECT_EQ (latencies[0], latencies[1]) << "VST3 and LV2 report different latencies";

    // After the reload the plug-in still names the patch it was saved with, as its bar shows it.
    for (const auto& format : kFormats)
    {
        const auto session = savedPluginSession (sessionFolder(), format);
        ASSERT_NE (session, nullptr) << format << ": no session of the plug-in in Ardour's files";
        const auto* patch = session->getChildByName ("CINDRAL");
        ASSERT_NE (patch, nullptr) << format;
        EXPECT_EQ (patch->getStringAttribute ("presetName"), kPreset) << format;
        EXPECT_EQ (patch->getIntAttribute ("presetIndex", -1), 3) << format;
    }
}

} // namespace
