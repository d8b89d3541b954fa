#include "HostWindowClosing.h"
#include "HostedSession.h"
#include "ScreenCapture.h"
#include "shared/ParameterTable.h"
#include "support/HostTorture.h"
#include "support/EditorRegions.h"
#include "support/PlayingTransport.h"
#include "support/ReferenceImage.h"
#include "support/TestSignals.h"
#include "render/DemoSignal.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iostream>
#include <thread>

#if ! JUCE_WINDOWS
 #include "support/LoopbackFeedServer.h"
#endif

#if JUCE_LINUX
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kNumParameters = 37;

// What a host opens: the bundle folder on Linux; JUCE 7.0.5's Windows host loads the module file
// inside the bundle (<bundle>/Contents/x86_64-win/The Cindral.vst3) directly.
juce::File vst3Plugin()
{
   #if JUCE_WINDOWS
    return juce::File (CINDRAL_VST3_MODULE_FILE);
   #else
    // The plug-in binary sits in <bundle>/Contents/<arch>-linux.
    return juce::File (CINDRAL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
   #endif
}

void runMessageLoop (int milliseconds = 200)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

int expectedLatency (int factorExponent)
{
    juce::dsp::Oversampling<float> reference (2, (size_t) factorExponent,
                                              juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
    reference.initProcessing (kBlock);
    return juce::roundToInt (reference.getLatencyInSamples());
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}

juce::AudioProcessorParameter& qualityOf (juce::AudioPluginInstance& plugin)
{
    auto* quality = findParameter (plugin, "Quality");
    EXPECT_NE (quality, nullptr);
    return *quality;
}

void selectQuality (juce::AudioPluginInstance& plugin, int factorExponent)
{
    qualityOf (plugin).setValueNotifyingHost ((float) (factorExponent - 1) / 2.0f);
}

float testSine (int sample)
{
    return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * sample / kRate);
}


struct Loaded
{
    std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

Loaded loadFrom (juce::AudioPluginFormat& format, const juce::String& fileOrIdentifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, fileOrIdentifier);
    if (found.isEmpty())
        return {};

    Loaded loaded;
    loaded.description = std::make_unique<juce::PluginDescription> (*found[0]);
    juce::String error;
    loaded.instance = format.createInstanceFromDescription (*loaded.description, kRate, kBlock, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return loaded;
}

/** A tone on both channels through the plug-in in blocks of blockSize. beforeBlock, if given, is
    called with each block's index before the block is processed, as a host applies automation. */
juce::AudioBuffer<float> renderTone (juce::AudioPluginInstance& plugin, double hz, float amplitude, int blockSize,
                                     int blocks, const std::function<void (int)>& beforeBlock = {})
{
    juce::AudioBuffer<float> output (2, blockSize * blocks);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            output.setSample (ch, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / kRate));

    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        if (beforeBlock)
            beforeBlock (b);

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        plugin.processBlock (block, midi);
    }
    return output;
}

juce::AudioBuffer<float> renderSine (juce::AudioPluginInstance& plugin, int blocks,
                                     const std::function<void (int)>& beforeBlock = {})
{
    return renderTone (plugin, 330.0, 0.5f, kBlock, blocks, beforeBlock);
}

/** Where a lone impulse comes out, after a silent block that empties what the delay held. */
int measuredDelay (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    buffer.clear();
    plugin.processBlock (buffer, midi);

    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, 0.5f);
    plugin.processBlock (buffer, midi);

    const auto* data = buffer.getReadPointer (0);
    const auto louder = [] (float a, float b) { return std::abs (a) < std::abs (b); };
    return (int) (std::max_element (data, data + kBlock, louder) - data);
}

/** Bypass switched on and off again during a sine at each quality: once faded, the output is the
    input delayed by the latency the host was told, and the switch leaves no step steeper than the
    signals on either side of it (plus the fade's own share). */
void expectLatencyTrueBypass (juce::AudioPluginInstance& plugin)
{
    auto* bypass = plugin.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    auto* output = findParameter (plugin, "Output");
    ASSERT_NE (output, nullptr);

    plugin.prepareToPlay (kRate, kBlock);
    // The effect at its quietest, so the bypassed sine stands far apart from it.
    output->setValueNotifyingHost (0.0f);

    constexpr int kSettleBlocks = 4, kBypassOn = 4, kBypassOff = 8, kBlocks = 12;
    constexpr float kFadeShare = 1.0f / 400.0f;
    const auto sineSlope = 0.5f * juce::MathConstants<float>::twoPi * 330.0f / (float) kRate;

    for (int factor = 1; factor <= 3; ++factor)
    {
        selectQuality (plugin, factor);
        renderSine (plugin, kSettleBlocks);
        runMessageLoop (100);
        const auto latency = plugin.getLatencySamples();
        EXPECT_EQ (latency, expectedLatency (factor)) << factor;

        const auto out = renderSine (plugin, kBlocks, [bypass] (int block) {
            if (block == kBypassOn || block == kBypassOff)
                bypass->setValueNotifyingHost (block == kBypassOn ? 1.0f : 0.0f);
        });

        for (int i = (kBypassOn + 1) * kBlock; i < kBypassOff * kBlock; ++i)
            ASSERT_NEAR (out.getSample (0, i), testSine (i - latency), 1.0e-6f) << "factor " << factor << ", sample " << i;

        // From the third block on: the first ones still carry the jump between two renders.
        float steadyStep = 0.0f;
        for (int i = 2 * kBlock; i < kBypassOn * kBlock; ++i)
            steadyStep = std::max (steadyStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));

        const auto allowedStep = std::max (steadyStep, sineSlope) + kFadeShare;
        for (int i = kBypassOn * kBlock; i < out.getNumSamples(); ++i)
            ASSERT_LE (std::abs (out.getSample (0, i) - out.getSample (0, i - 1)), allowedStep)
                << "factor " << factor << ", sample " << i;
    }

    plugin.releaseResources();
}


class HostedVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (vst3Plugin().exists()) << vst3Plugin().getFullPathName();
        loaded = loadFrom (format, vst3Plugin().getFullPathName());
        ASSERT_NE (loaded.instance, nullptr);
    }

    juce::VST3PluginFormat format;
    Loaded loaded;
};

TEST_F (HostedVst3, PublishesItsIdentity)
{
    const auto& d = *loaded.description;
    EXPECT_EQ (d.name, "The Cindral");
    EXPECT_EQ (d.manufacturerName, "Kelvane Dezizuvediv");
    EXPECT_EQ (d.version, "1.5.4");
    EXPECT_EQ (d.category, "Fx|Distortion");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST_F (HostedVst3, ShowsItsParametersAndPrograms)
{
    auto& plugin = *loaded.instance;

    // The wrapper adds a host-side bypass and, since there are programs, a program selector.
    const auto& parameters = plugin.getParameters();
    ASSERT_EQ (parameters.size(), kNumParameters + 2);
    EXPECT_EQ (parameters[0]->getName (100), "ZOVAZ");
    EXPECT_EQ (parameters[36]->getName (100), "Quality");

    juce::StringArray extras;
    for (int i = kNumParameters; i < parameters.size(); ++i)
        extras.add (parameters[i]->getName (100));
    EXPECT_TRUE (extras.contains ("Bypass")) << extras.joinIntoString (", ");

    ASSERT_EQ (plugin.getNumPrograms(), 25);
    EXPECT_EQ (plugin.getProgramName (0), "Off");
    EXPECT_EQ (plugin.getProgramName (24), "Machine Room");
}

// VST3 hosts pick programs through a parameter, and JUCE's wrapper passes a pick on only when it
// differs from the program the plug-in reports. A program picked by the user (a moment after the
// instance was made or given a session) loads every time; a session handed back stays as saved.
TEST_F (HostedVst3, APickedProgramLoadsEveryTime)
{
    constexpr int wellDone = 3;
    const auto pick = [] (juce::AudioPluginInstance& plugin, int program)
    {
        runMessageLoop (250);
        plugin.setCurrentProgram (program);
        renderSine (plugin, 1);
    };
    // The patch as the plug-in saves it: its name and a control's plain value.
    const auto patchOf = [] (juce::AudioPluginInstance& plugin)
    {
        const auto state = cindral::tools::readHostedState (plugin);
        const auto* patch = state.has_value() ? state->session->getChildByName ("CINDRAL") : nullptr;
        return patch != nullptr ? *patch : juce::XmlElement ("NONE");
    };
    const auto plainValue = [] (const juce::XmlElement& patch, const char* id)
    {
        const auto* value = patch.getChildByAttribute ("id", id);
        return value != nullptr ? value->getDoubleAttribute ("value", -1.0) : -1.0;
    };

    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (kRate, kBlock);
    auto& mix = *findParameter (plugin, "Mix");

    pick (plugin, 0);
    EXPECT_EQ (patchOf (plugin).getStringAttribute ("presetName"), "Off") << "Off picked on a new instance";
    EXPECT_EQ (plainValue (patchOf (plugin), "zovaz"), 0.0);

    pick (plugin, wellDone);
    mix.setValueNotifyingHost (0.4f);
    renderSine (plugin, 1);
    ASSERT_EQ (plainValue (patchOf (plugin), "mix"), 40.0);
    pick (plugin, wellDone);
    EXPECT_EQ (plainValue (patchOf (plugin), "mix"), 100.0) << "Well Done picked again after Mix was turned";
    EXPECT_EQ (plainValue (patchOf (plugin), "zovaz"), 70.0);

    mix.setValueNotifyingHost (0.4f);
    renderSine (plugin, 1);
    juce::MemoryBlock session;
    plugin.getStateInformation (session);
    auto reopened = loadFrom (format, vst3Plugin().getFullPathName());
    ASSERT_NE (reopened.instance, nullptr);
    reopened.instance->prepareToPlay (kRate, kBlock);
    reopened.instance->setStateInformation (session.getData(), (int) session.getSize());
    renderSine (*reopened.instance, 1);
    runMessageLoop (250);
    EXPECT_EQ (plainValue (patchOf (*reopened.instance), "mix"), 40.0) << "the session as saved, not the program it came from";

    pick (*reopened.instance, wellDone);
    EXPECT_EQ (plainValue (patchOf (*reopened.instance), "mix"), 100.0) << "Well Done picked after reopening the edited session";
    plugin.releaseResources();
    reopened.instance->releaseResources();
}

// The VST3 variant of the in-process torture: the same abuse through JUCE's VST3 hosting, on the
// thread VST3 hosts use to set up and process, with blocks no longer than the prepared size (a
// VST3 host never sends longer ones).
TEST_F (HostedVst3, SurvivesHostTorture)
{
    auto& plugin = *loaded.instance;
    juce::Array<juce::AudioProcessorParameter*> pluginParameters;
    for (int i = 0; i < kNumParameters; ++i)
        pluginParameters.add (plugin.getParameters()[i]);

    const cindral::test::TortureSettings settings;
    const auto figures = cindral::test::runTorture (plugin, pluginParameters, settings,
                                                    [&plugin] (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, bool)
    {
        plugin.processBlock (block, midi);
    });

    std::cout << "[ torture  ] VST3: " << figures.summary() << std::endl;
    EXPECT_TRUE (figures.fault.empty()) << figures.fault;
    EXPECT_GE (figures.blocks, settings.blocks);
}

TEST_F (HostedVst3, ReportsLatencyAndPassesAudio)
{
    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (kRate, kBlock);
    runMessageLoop();
    EXPECT_EQ (plugin.getLatencySamples(), expectedLatency (2));

    auto* mix = findParameter (plugin, "Mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.0f);

    const auto output = renderSine (plugin, 8);
    const auto latency = plugin.getLatencySamples();
    for (int i = kBlock * 2; i < output.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (0, i),
                     0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * (i - latency) / kRate),
                     1.0e-5f) << "sample " << i;

    plugin.releaseResources();
}

// A control that moves from block to block must glide through each block: a value that jumps
// at every block boundary puts a small step there, heard as a buzz at the block rate riding on
// the movement.
TEST_F (HostedVst3, MovingControlsGlideAcrossBlockBoundaries)
{
    struct Setting { const char* name; float normalised; };
    struct Movement
    {
        const char* name;
        std::vector<Setting> settings;
        const char* swept; // from 0 to 1 over two seconds, set once per block; nullptr for none
    };

    // The LFO runs free on its own beat counter at 120 BPM: no play head. Its rate is the
    // choice "LFO Rate" (1/16 is item 7 of 10), named like the free rate in Hz after it.
    const Movement movements[] {
        { "LFO to zovaz at 1/16", { { "ZOVAZ", 0.5f }, { "LFO to Zovaz", 1.0f }, { "Zovaz Depth", 1.0f },
                                    { "LFO Rate", 7.0f / 9.0f } }, nullptr },
        { "zovaz sweep", {}, "ZOVAZ" },
        { "output sweep", {}, "Output" },
        { "mix sweep", {}, "Mix" }
    };

    constexpr double leadInSeconds = 0.25, sweepSeconds = 2.0;
    const auto toneAmplitude = juce::Decibels::decibelsToGain (-18.0f);
    ASSERT_EQ (findParameter (*loaded.instance, "LFO Rate")->getNumSteps(), 10);

    for (const auto blockSize : { 64, 512, 2048 })
    {
        for (const auto& movement : movements)
        {
            auto hosted = loadFrom (format, vst3Plugin().getFullPathName());
            ASSERT_NE (hosted.instance, nullptr);
            auto& plugin = *hosted.instance;

            for (const auto& setting : movement.settings)
            {
                auto* parameter = findParameter (plugin, setting.name);
                ASSERT_NE (parameter, nullptr) << setting.name;
                parameter->setValueNotifyingHost (setting.normalised);
            }

            auto* swept = movement.swept != nullptr ? findParameter (plugin, movement.swept) : nullptr;
            ASSERT_TRUE (movement.swept == nullptr || swept != nullptr) << movement.swept;

            plugin.prepareToPlay (kRate, blockSize);

            // The lead-in lets the filters, followers and ramps settle before anything is measured.
            const auto blocksIn = [blockSize] (double seconds) { return (int) std::ceil (seconds * kRate / blockSize); };
            const auto leadInBlocks = blocksIn (leadInSeconds);
            const auto output = renderTone (plugin, 110.0, toneAmplitude, blockSize, leadInBlocks + blocksIn (sweepSeconds),
                                            [&] (int b)
            {
                if (swept != nullptr)
                    swept->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (float) ((b - leadInBlocks) * blockSize
                                                                                      / (sweepSeconds * kRate))));
            });

            const auto ratio = cindral::test::blockBoundaryCurvatureRatio (output.getReadPointer (0), output.getNumSamples(),
                                                                           blockSize, leadInBlocks * blockSize);
            std::cout << "[ glide    ] " << movement.name << ", " << blockSize << "-sample blocks: boundary curvature "
                      << ratio << " x the rest" << std::endl;
            EXPECT_LE (ratio, 2.0) << movement.name << ", " << blockSize << "-sample blocks";

            plugin.releaseResources();
        }
    }
}

TEST_F (HostedVst3, StateSurvivesAnotherInstance)
{
    auto& first = *loaded.instance;
    const auto& parameters = first.getParameters();
    ASSERT_GE (parameters.size(), kNumParameters);

    // Every parameter away from its default; the host snaps steps for choices and switches.
    juce::Random random (7);
    for (int i = 0; i < kNumParameters; ++i)
        parameters[i]->setValueNotifyingHost (random.nextFloat());

    juce::MemoryBlock state;
    first.getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = loadFrom (format, vst3Plugin().getFullPathName());
    ASSERT_NE (second.instance, nullptr);
    second.instance->setStateInformation (state.getData(), (int) state.getSize());
    runMessageLoop (50);

    // Choices and switches hold the step nearest to what the host sent.
    auto snapped = [] (const juce::AudioProcessorParameter& parameter) {
        const auto steps = parameter.getNumSteps();
        if (steps < 2 || steps > 1000)
            return parameter.getValue();
        const auto intervals = (float) (steps - 1);
        return std::round (parameter.getValue() * intervals) / intervals;
    };

    const auto& restored = second.instance->getParameters();
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_NEAR (restored[i]->getValue(), snapped (*parameters[i]), 1.0e-4f) << parameters[i]->getName (100);

    juce::MemoryBlock stateAgain;
    second.instance->getStateInformation (stateAgain);
    EXPECT_EQ (stateAgain, state);
}

// A host that set a switch to 0.79 and then restores a state in which it was on must read 1:
// every parameter reads back what the state holds, whatever it held before. What the state holds
// is read from a second instance, where every restored value is news.
TEST_F (HostedVst3, RestoredStateReadsBackExactly)
{
    auto& plugin = *loaded.instance;
    const auto& parameters = plugin.getParameters();

    for (const auto seed : { 3, 17, 2024, 90001 })
    {
        juce::Random random (seed);
        for (int i = 0; i < kNumParameters; ++i)
            parameters[i]->setValueNotifyingHost (random.nextFloat());

        juce::MemoryBlock state;
        plugin.getStateInformation (state);

        for (int i = 0; i < kNumParameters; ++i)
            parameters[i]->setValueNotifyingHost (random.nextFloat());

        plugin.setStateInformation (state.getData(), (int) state.getSize());
        auto fresh = loadFrom (format, vst3Plugin().getFullPathName());
        ASSERT_NE (fresh.instance, nullptr);
        fresh.instance->setStateInformation (state.getData(), (int) state.getSize());
        runMessageLoop (50);

        for (int i = 0; i < kNumParameters; ++i)
            EXPECT_NEAR (parameters[i]->getValue(), fresh.instance->getParameters()[i]->getValue(), 1.0e-6f)
                << "seed " << seed << ": " << parameters[i]->getName (100);
    }
}

TEST_F (HostedVst3, BypassKeepsTheLatencyAndDoesNotClick)
{
    expectLatencyTrueBypass (*loaded.instance);
}

// Quality switched on the audio thread 4x -> 8x -> 4x within one hand-off period: once the
// message thread has run, the host holds the latency of the factor in use.
TEST_F (HostedVst3, LatencyFollowsQualityChangedWhilePlaying)
{
    auto& plugin = *loaded.instance;
    findParameter (plugin, "Mix")->setValueNotifyingHost (0.0f);
    plugin.prepareToPlay (kRate, kBlock);
    runMessageLoop (100);
    ASSERT_EQ (plugin.getLatencySamples(), expectedLatency (2));

    struct Case { std::vector<int> factors; };
    for (const auto& c : { Case { { 3 } }, Case { { 3, 2 } }, Case { { 1, 3, 2 } }, Case { { 3, 1 } } })
    {
        std::thread audioThread ([&plugin, &c] {
            renderSine (plugin, (int) c.factors.size(), [&plugin, &c] (int block) {
                selectQuality (plugin, c.factors[(size_t) block]);
            });
        });
        audioThread.join();
        runMessageLoop (200);

        const auto inUse = c.factors.back();
        EXPECT_EQ (plugin.getLatencySamples(), expectedLatency (inUse)) << "ending at factor " << inUse;
        EXPECT_EQ (measuredDelay (plugin), plugin.getLatencySamples()) << "ending at factor " << inUse;
    }

    plugin.releaseResources();
}


/** A plain value of a table entry as the host's normalised value (a switch's is its own; X11
    leaves the name of that kind unusable here). */
float normalisedFor (const cindral::ParamSpec& entry, float plain)
{
    if (entry.kind == cindral::ParamKind::Float)
        return juce::NormalisableRange<float> (entry.min, entry.max, 0.0f, entry.skew).convertTo0to1 (plain);
    if (entry.kind == cindral::ParamKind::Choice)
        return plain / (float) (cindral::getChoiceList (entry.choiceList).size() - 1);
    if (entry.kind == cindral::ParamKind::Int)
        return (plain - entry.min) / (entry.max - entry.min);
    return plain;
}

// A host's lanes, lists and generic editors show the editor's own texts, and read back what a
// user types into a value field; no two parameters share a name.
TEST_F (HostedVst3, ShowsTheEditorsValueTextsAndReadsTypedValues)
{
    auto& plugin = *loaded.instance;
    const auto& parameters = plugin.getParameters();

    struct Case
    {
        int index;
        float plain;
        const char* shown;
        const char* typed;
    };

    const Case cases[] {
        { cindral::param::freq,       1000.0f, "1.00 kHz", "1k" },
        { cindral::param::freq,       440.0f,  "440 Hz",   "440 Hz" },
        { cindral::param::mix,        40.0f,   "40 %",     "40" },
        { cindral::param::output,     3.0f,    "+3.0 dB",  "+3 dB" },
        { cindral::param::output,     -3.0f,   "-3.0 dB",  "-3 dB" },
        { cindral::param::lfoRate,    5.0f,    "1/4",      "1/4" },
        { cindral::param::autoGain,   0.0f,    "OFF",      "off" },
        { cindral::param::oversample, 2.0f,    "8x",       "8x" },
        { cindral::param::scatterSeed, 42.0f,  "42",       "42" },
        { cindral::param::lfoRateHz,  0.01f,   "0.01 Hz",  "0.01 Hz" },
        { cindral::param::lfoRateHz,  3.37f,   "3.37 Hz",  "3.37 Hz" },
        { cindral::param::bassMono,   0.0f,    "OFF",      "OFF" },
    };

    for (const auto& c : cases)
    {
        const auto& entry = cindral::kParamSpecs[(size_t) c.index];
        auto* parameter = parameters[c.index];
        const auto normalised = normalisedFor (entry, c.plain);
        EXPECT_EQ (parameter->getText (normalised, 1024), c.shown) << entry.id;
        EXPECT_NEAR (parameter->getValueForText (c.typed), normalised, 1.0e-4f) << entry.id << " typed '" << c.typed << "'";
    }

    juce::StringArray names;
    for (int i = 0; i < cindral::kNumParameters; ++i)
        names.addIfNotAlreadyThere (parameters[i]->getName (100));
    EXPECT_EQ (names.size(), cindral::kNumParameters) << names.joinIntoString (", ");
}

// A bounce prepared with the host's offline flag runs at the session's render quality: with
// render 8x over a Quality of 2x it is the same to the bit as playing live at Quality 8x, and
// reports the 8x latency from the prepare on; prepared live again, it is back at 2x.
TEST_F (HostedVst3, ABounceAtRender8xIsBitIdenticalToPlayingAtQuality8x)
{
    juce::VST3PluginFormat otherFormat;
    auto live = loadFrom (otherFormat, vst3Plugin().getFullPathName());
    ASSERT_NE (live.instance, nullptr);
    auto& bounce = *loaded.instance;

    for (auto* plugin : { live.instance.get(), &bounce })
        findParameter (*plugin, "ZOVAZ")->setValueNotifyingHost (0.8f);
    selectQuality (*live.instance, 3);
    selectQuality (bounce, 1);
    ASSERT_TRUE (cindral::tools::editHostedSession (bounce, [] (juce::XmlElement& session)
                                                    { session.setAttribute ("renderQuality", 2); }));

    live.instance->prepareToPlay (kRate, kBlock);
    bounce.setNonRealtime (true);
    bounce.prepareToPlay (kRate, kBlock);
    runMessageLoop (100);
    EXPECT_EQ (bounce.getLatencySamples(), expectedLatency (3));

    const auto played = renderSine (*live.instance, 16);
    const auto bounced = renderSine (bounce, 16);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (played.getReadPointer (ch), bounced.getReadPointer (ch),
                                sizeof (float) * (size_t) played.getNumSamples()), 0) << "channel " << ch;

    bounce.releaseResources();
    bounce.setNonRealtime (false);
    bounce.prepareToPlay (kRate, kBlock);
    runMessageLoop (100);
    EXPECT_EQ (bounce.getLatencySamples(), expectedLatency (1));

    bounce.releaseResources();
    live.instance->releaseResources();
}

/** Hands the plug-in a session whose editor scale is `scale`, as a host restoring a project does. */
void restoreEditorScale (juce::AudioPluginInstance& plugin, float scale)
{
    ASSERT_TRUE (cindral::tools::editHostedSession (plugin, [scale] (juce::XmlElement& session)
    {
        session.setAttribute ("editorScale", (double) scale);
    }));
}

/** The editor in a host's window, shown on the desktop. */
struct EditorWindow
{
    explicit EditorWindow (juce::AudioPluginInstance& plugin)
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        runMessageLoop (300);
    }

    ~EditorWindow()
    {
        cindral::tools::letPendingMessagesRunBeforeClosing (window);
        window.clearContentComponent();
        editor.reset();
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window { "The Cindral", juce::Colours::black, 0 };
};

#if JUCE_LINUX
/** What the X server shows of a component's top-left corner: the plug-in's embedded window is
    another client's, so only the screen holds its pixels. */
juce::Image screenPixels (juce::Component& component, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return image;

    const auto origin = component.getScreenPosition();
    if (auto* shot = XGetImage (display, DefaultRootWindow (display), origin.x, origin.y, (unsigned) area.getWidth(),
                                (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (XGetPixel (shot, x, y) | 0xff000000u)));
        XDestroyImage (shot);
    }
    XCloseDisplay (display);
    return image;
}

/** Each 2 x 2 block of pixels averaged into one. */
juce::Image halved (const juce::Image& image)
{
    juce::Image half (juce::Image::RGB, image.getWidth() / 2, image.getHeight() / 2, true);
    for (int y = 0; y < half.getHeight(); ++y)
    {
        for (int x = 0; x < half.getWidth(); ++x)
        {
            float r = 0.0f, g = 0.0f, b = 0.0f;
            for (const auto [dx, dy] : { std::pair { 0, 0 }, std::pair { 1, 0 }, std::pair { 0, 1 }, std::pair { 1, 1 } })
            {
                const auto c = image.getPixelAt (2 * x + dx, 2 * y + dy);
                r += c.getFloatRed(), g += c.getFloatGreen(), b += c.getFloatBlue();
            }
            half.setPixelAt (x, y, juce::Colour::fromFloatRGBA (r / 4.0f, g / 4.0f, b / 4.0f, 1.0f));
        }
    }
    return half;
}

/** The mean difference of the colour channels, in steps of 0..255. */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto ca = a.getPixelAt (x, y), cb = b.getPixelAt (x, y);
            sum += std::abs (ca.getRed() - cb.getRed()) + std::abs (ca.getGreen() - cb.getGreen())
                 + std::abs (ca.getBlue() - cb.getBlue());
        }
    }
    return sum / (3.0 * a.getWidth() * a.getHeight());
}
#endif

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

TEST_F (HostedVst3, OpensItsEditorAtItsChosenSizeAndResizesWithinItsLimits)
{
    auto& plugin = *loaded.instance;
    ASSERT_TRUE (plugin.hasEditor());
    restoreEditorScale (plugin, 0.8f);

    EditorWindow host (plugin);
    ASSERT_NE (host.editor, nullptr);
    auto& editor = *host.editor;
    EXPECT_TRUE (editor.isShowing());
    EXPECT_EQ (editor.getWidth(), 960);
    EXPECT_EQ (editor.getHeight(), 598);

    // The host asks for sizes; the plug-in's constraints keep the canvas' shape and its smallest size.
    struct Request { int width, height; };
    for (const auto request : { Request { 1000, 700 }, Request { 600, 300 } })
    {
        editor.setSize (request.width, request.height);
        runMessageLoop (100);
        EXPECT_GE (editor.getWidth(), 900) << request.width;
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 1200.0 / 748.0, 0.01) << request.width;
    }

   #if JUCE_LINUX
    // A host on a high-density screen hands on its content scale: the window grows by it, the
    // plug-in fills it with its canvas drawn at the device size, and the host's size requests,
    // in device pixels now, meet limits grown by the same factor. (Linux only: the pixels are
    // read from the X server, and the Windows build's run under Wine has not been tried.)
    editor.setSize (960, 598);
    runMessageLoop (100);
    juce::Image atScaleOne;
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        editor.setScaleFactor (scale);
        runMessageLoop (300);
        EXPECT_NEAR (editor.getWidth(), 960.0f * scale, 1.0f) << scale;
        EXPECT_NEAR (editor.getHeight(), 598.0f * scale, 1.0f) << scale;

        if (scale == 1.0f)
        {
            atScaleOne = screenPixels (editor, { 600, 400 });
            EXPECT_GT (meanDifference (atScaleOne, juce::Image (juce::Image::RGB, 600, 400, true)), 10.0)
                << "the plug-in's window shows its canvas, not the host's black";
        }
        if (scale == 2.0f)
            EXPECT_LT (meanDifference (halved (screenPixels (editor, { 1200, 800 })), atScaleOne), 6.0)
                << "the window at scale 2 shows the canvas of scale 1 at twice the size";

        editor.setSize (600, 300);
        runMessageLoop (100);
        EXPECT_NEAR (editor.getWidth(), 900.0f * scale, 2.0f) << scale;
        EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 1200.0 / 748.0, 0.01) << scale;

        editor.setSize (juce::roundToInt (960.0f * scale), juce::roundToInt (598.0f * scale));
        runMessageLoop (100);
    }
   #endif
}

juce::Image screenshotOf (juce::Component& editor)
{
    try
    {
        return cindral::tools::captureScreenArea (editor.getScreenBounds());
    }
    catch (const juce::String& error)
    {
        ADD_FAILURE() << error;
        return {};
    }
}

// What a user sees is the editor's own window as the host embeds it: read back from the screen, it
// must look like the editor the in-process tests paint (fonts differ a little between platforms),
// and keep moving when the session changes. The screenshot stays in the renders folder for a
// person to look at.
TEST_F (HostedVst3, ItsEditorOnScreenLooksAsDesignedAndFollowsTheSession)
{
    auto& plugin = *loaded.instance;
    restoreEditorScale (plugin, 1.0f);

    EditorWindow host (plugin);
    ASSERT_NE (host.editor, nullptr);
    // Long enough for the mascot to warm to the session's drive, as in the reference.
    runMessageLoop (1500);
    const auto opened = screenshotOf (*host.editor);
    ASSERT_TRUE (opened.isValid());

    // Under Wine the fonts are drawn by another renderer, so text is judged by its regions' mean
    // colour there; everything else is judged pixel by pixel everywhere.
   #if JUCE_WINDOWS
    const juce::String renderName ("editor-vst3-windows");
    auto tolerance = cindral::test::fontsOfAnotherPlatform();
   #else
    const juce::String renderName ("editor-vst3-linux");
    cindral::test::ImageTolerance tolerance;
   #endif
    tolerance.moving = { cindral::test::ovenInterior (1.0f) };
    EXPECT_TRUE (cindral::test::resemblesReferenceImage (opened, renderName, "editor-1x", tolerance,
                                                          cindral::test::editorLayoutRegions (1.0f)));

    // The mix knob stands still by itself (the mascot beside it never does), so a change seen
    // there is the window following the session.
    const auto mixKnob = cindral::ui::layout::mixKnob;
    const auto knobIn = [&] (const juce::Image& screenshot) { return screenshot.getClippedImage (mixKnob); };
    runMessageLoop (300);
    EXPECT_TRUE (cindral::test::looksLike (knobIn (screenshotOf (*host.editor)), knobIn (opened), renderName + "-still"));

    auto* mix = findParameter (plugin, "Mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.0f);
    runMessageLoop (1000);
    EXPECT_FALSE (cindral::test::looksLike (knobIn (screenshotOf (*host.editor)), knobIn (opened), renderName + "-mix"))
        << "the window did not follow a change of Mix";
}

TEST_F (HostedVst3, OpeningAndClosingItsEditorWhilePlayingChangesNothing)
{
    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (kRate, kBlock);
    const auto before = parameterValues (plugin);
    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();

    std::atomic<bool> playing { true };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, kBlock);
        juce::MidiBuffer midi;
        for (int i = 0; playing; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < kBlock; ++n)
                    block.setSample (ch, n, 0.3f * (float) std::sin (0.05 * (i * kBlock + n)));
            plugin.processBlock (block, midi);
        }
    });

    for (int i = 0; i < 50; ++i)
    {
        EditorWindow host (plugin);
        ASSERT_NE (host.editor, nullptr);
    }

    playing = false;
    audio.join();
    plugin.releaseResources();

    EXPECT_EQ (parameterValues (plugin), before);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows);
}

// A VST3 host that stops and starts playback switches processing off and on; JUCE's host goes
// through a deactivation as well. Either way a bounce after it must not hear the one before.
TEST_F (HostedVst3, BouncesAfterAHostResetAreBitIdentical)
{
    auto& plugin = *loaded.instance;
    const std::pair<const char*, float> settings[] {
        { "ZOVAZ", 0.9f }, { "Pitch", 0.35f }, { "Scatter", 1.0f }, { "Low Cut Freq", 0.4f },
        { "Width", 0.8f }, { "Bass Mono", 0.4f }, { "LFO to Freq", 1.0f }, { "LFO to Pan", 1.0f },
        { "LFO to Volume", 1.0f }, { "LFO to Zovaz", 1.0f },
    };
    for (const auto& [name, value] : settings)
    {
        auto* parameter = findParameter (plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (value);
    }

    plugin.prepareToPlay (kRate, kBlock);
    auto bounce = [&plugin] (float gain) {
        cindral::test::PlayingTransport transport (8.0, kRate);
        plugin.setPlayHead (&transport);
        auto output = renderTone (plugin, 330.0, gain, kBlock, 12, [&transport] (int block)
        {
            if (block > 0)
                transport.advance (kBlock);
        });
        plugin.setPlayHead (nullptr);
        return output;
    };

    bounce (2.0f);
    plugin.reset();
    const auto first = bounce (0.5f);
    plugin.reset();
    const auto second = bounce (0.5f);

    EXPECT_GT (first.getRMSLevel (0, 0, first.getNumSamples()), 0.01f);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (first.getReadPointer (ch), second.getReadPointer (ch),
                                sizeof (float) * (size_t) first.getNumSamples()), 0) << "channel " << ch;

    plugin.releaseResources();
}

/** The demo's first two seconds through the plug-in, prepared for and cut into blocks of
    blockSize (the last one shorter), with the transport running as in a bounce. */
juce::AudioBuffer<float> bounceDemo (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& demo, int blockSize)
{
    juce::AudioBuffer<float> output (2, (int) kRate * 2);
    for (int ch = 0; ch < 2; ++ch)
        output.copyFrom (ch, 0, demo, ch, 0, output.getNumSamples());

    plugin.prepareToPlay (kRate, blockSize);
    cindral::test::PlayingTransport transport (0.0, kRate);
    plugin.setPlayHead (&transport);

    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, length);
        plugin.processBlock (block, midi);
        transport.advance (length);
    }

    plugin.setPlayHead (nullptr);
    plugin.releaseResources();
    return output;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto largest = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}

// With every control held still, a bounce must not depend on how the host cuts the stream.
TEST_F (HostedVst3, EveryFactoryPresetBouncesTheSameAtEveryBlockSize)
{
    auto& plugin = *loaded.instance;
    const auto demo = cindral::tools::makeDemoSignal (kRate);
    ASSERT_EQ (plugin.getNumPrograms(), 25);

    for (int program = 0; program < plugin.getNumPrograms(); ++program)
    {
        // The host hands the program over with the next block; the bounces start after it.
        plugin.setCurrentProgram (program);
        plugin.prepareToPlay (kRate, kBlock);
        renderSine (plugin, 1);
        plugin.releaseResources();

        const auto reference = bounceDemo (plugin, demo, kBlock);
        ASSERT_GT (reference.getRMSLevel (0, 0, reference.getNumSamples()), 0.01f) << plugin.getProgramName (program);
        for (const auto blockSize : { 32, 64, 4096, 8192 })
            EXPECT_LE (largestDifference (bounceDemo (plugin, demo, blockSize), reference), 1.0e-6f)
                << plugin.getProgramName (program) << " in blocks of " << blockSize;
    }
}

/** Two seconds of stereo audio at kRate, each sample from the time in seconds. */
juce::AudioBuffer<float> twoSeconds (const std::function<double (double)>& sampleAt)
{
    juce::AudioBuffer<float> audio (2, (int) kRate * 2);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, i, (float) sampleAt (i / kRate));
    return audio;
}

double levelDb (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds)
{
    const auto start = (int) (fromSeconds * kRate), length = (int) ((toSeconds - fromSeconds) * kRate);
    return juce::Decibels::gainToDecibels (audio.getRMSLevel (0, start, length), -200.0f);
}

/** Samples from fromSeconds on, for the given time, that reach the safety clipper's knee. */
int samplesAtTheClipper (const juce::AudioBuffer<float>& audio, double fromSeconds, double seconds)
{
    constexpr float kClipperKnee = 0.891f;
    int count = 0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = (int) (fromSeconds * kRate); i < (int) ((fromSeconds + seconds) * kRate); ++i)
            count += std::abs (audio.getSample (ch, i)) > kClipperKnee ? 1 : 0;
    return count;
}

// Every transport start resets the plug-in. Its first moments must play at the level the patch
// settles at, not at the wet path's full level while auto gain finds its aim: a steady signal's
// first 50 ms within 1 dB of its settled level, and nothing in the first 200 ms at the clipper
// that does not reach it at the same point of the signal once settled (1.5 s on: the drum loop
// repeats every half second).
TEST_F (HostedVst3, EveryStartPlaysAtTheLevelThePatchSettlesAt)
{
    using juce::MathConstants;
    const auto twoTones = [] (double t) { return 0.125 * (std::sin (MathConstants<double>::twoPi * 220.0 * t)
                                                          + std::sin (MathConstants<double>::twoPi * 597.0 * t)); };
    const auto kick = [] (double t)
    {
        const auto sinceHit = std::fmod (t, 0.5);
        return 0.7 * std::exp (-18.0 * sinceHit) * std::sin (MathConstants<double>::twoPi * (50.0 + 120.0 * std::exp (-40.0 * sinceHit)) * sinceHit);
    };

    struct Signal
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        bool steady;
    };
    const Signal signals[] {
        { "two tones at -12 dBFS", twoSeconds (twoTones), true },
        { "a drum loop starting on a hit", twoSeconds (kick), false },
        { "a fade-in over a second", twoSeconds ([&] (double t) { return juce::jmin (1.0, t) * twoTones (t); }), false },
    };

    auto& plugin = *loaded.instance;
    for (const auto* preset : { "Off", "Light Toast", "Well Done", "Burnt to a Crisp", "Bass Cooker", "Kick Weight", "Vocal Grit" })
    {
        int program = 0;
        while (program < plugin.getNumPrograms() && plugin.getProgramName (program) != preset)
            ++program;
        ASSERT_LT (program, plugin.getNumPrograms()) << preset;
        // The host hands the program over with the next block.
        plugin.setCurrentProgram (program);
        plugin.prepareToPlay (kRate, kBlock);
        renderSine (plugin, 1);
        plugin.releaseResources();

        // Live at the default Quality, and bounced at 8X LINEAR, whose latency is the longest.
        for (const auto offline : { false, true })
        {
            ASSERT_TRUE (cindral::tools::editHostedSession (plugin, [offline] (juce::XmlElement& session)
                                                            { session.setAttribute ("renderQuality", offline ? 3 : -1); }));
            plugin.setNonRealtime (offline);
            for (const auto& signal : signals)
            {
                SCOPED_TRACE (juce::String (preset) + ", " + signal.name + (offline ? ", bounced at 8X LINEAR" : ""));
                const auto output = bounceDemo (plugin, signal.audio, kBlock);
                if (signal.steady)
                    EXPECT_NEAR (levelDb (output, 0.0, 0.05), levelDb (output, 1.0, 2.0), 1.0);
                EXPECT_LE (samplesAtTheClipper (output, 0.0, 0.2), samplesAtTheClipper (output, 1.5, 0.2));
            }
        }
        plugin.setNonRealtime (false);
    }
}

#if ! JUCE_WINDOWS
/** What a host does with the plug-in in a short render: one instance to read its description,
    one that renders 0.1 s and is closed. The milliseconds that take, leaving out whileOpen, run
    before the second instance closes. */
double millisecondsToScanRenderAndClose (const std::function<void()>& whileOpen)
{
    constexpr int kBlocksInATenthOfASecond = (int) (kRate / 10) / kBlock + 1;
    juce::VST3PluginFormat format;

    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto loaded = loadFrom (format, vst3Plugin().getFullPathName());
    if (loaded.instance == nullptr)
        return -1.0;

    loaded.instance->prepareToPlay (kRate, kBlock);
    renderSine (*loaded.instance, kBlocksInATenthOfASecond);
    loaded.instance->releaseResources();

    const auto pauseStarted = juce::Time::getMillisecondCounterHiRes();
    whileOpen();
    const auto pauseMs = juce::Time::getMillisecondCounterHiRes() - pauseStarted;

    loaded = {};
    return juce::Time::getMillisecondCounterHiRes() - started - pauseMs;
}

// The test build's plug-in reads its feed from a server of the test's own on 127.0.0.1 when told
// its port. Behind a firewall that silently drops traffic the feed host accepts and never
// answers; a host scanning, rendering and closing the plug-in must not notice.
TEST (HostedVst3Update, AFeedServerThatNeverAnswersDoesNotSlowTheHost)
{
    const auto nothing = [] {};
    millisecondsToScanRenderAndClose (nothing);
    const auto withoutServerMs = millisecondsToScanRenderAndClose (nothing);

    cindral::test::LoopbackFeedServer server ({}, cindral::test::LoopbackFeedServer::Behaviour::neverAnswer);
    ::setenv ("CINDRAL_TEST_FEED_PORT", juce::String (server.getPort()).toRawUTF8(), 1);
    const auto withServerMs = millisecondsToScanRenderAndClose ([&server]
    {
        // The instance closes only once its check is surely stuck on the server.
        for (int waited = 0; server.getStalledCount() == 0 && waited < 5000; waited += 10)
            juce::Thread::sleep (10);
    });
    ::unsetenv ("CINDRAL_TEST_FEED_PORT");

    std::cout << "[ measured ] scan, render 0.1 s and close: " << withoutServerMs << " ms without a feed server, "
              << withServerMs << " ms with one that never answers" << std::endl;
    EXPECT_GT (server.getRequestCount(), 0);
    EXPECT_LT (withServerMs, withoutServerMs + 250.0);
}
#endif

#if JUCE_PLUGINHOST_LV2
class HostedLv2 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const juce::File lv2Bundle (CINDRAL_LV2_BUNDLE);
        ASSERT_TRUE (lv2Bundle.isDirectory()) << lv2Bundle.getFullPathName();

        const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (lv2Bundle.getParentDirectory().getFullPathName()), false, false);
        juce::String uri;
        for (const auto& candidate : uris)
            if (candidate.endsWith ("/plugins/the-cindral"))
                uri = candidate;
        ASSERT_TRUE (uri.isNotEmpty()) << uris.joinIntoString (", ");

        loaded = loadFrom (format, uri);
        ASSERT_NE (loaded.instance, nullptr);
    }

    /** The value the plug-in itself holds, from the state it hands the host. */
    float savedPluginValue (const juce::String& id)
    {
        juce::MemoryBlock hostState;
        loaded.instance->getStateInformation (hostState);
        const auto text = hostState.toString()
                              .fromFirstOccurrenceOf ("StateString>", false, false)
                              .trimCharactersAtStart (" \t\n\"")
                              .upToFirstOccurrenceOf ("\"", false, false);

        juce::MemoryBlock pluginState;
        pluginState.fromBase64Encoding (text);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int) pluginState.getSize());
        const auto* live = xml != nullptr ? xml->getChildByName ("CINDRAL") : nullptr;
        const auto* entry = live != nullptr ? live->getChildByAttribute ("id", id) : nullptr;
        return entry != nullptr ? (float) entry->getDoubleAttribute ("value", -1.0) : -1.0f;
    }

    juce::AudioProcessorParameter* hostedParameter (const juce::String& id)
    {
        for (auto* candidate : loaded.instance->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (candidate))
                if (hosted->getParameterID().endsWith (":" + id))
                    return candidate;
        return nullptr;
    }

    juce::LV2PluginFormat format;
    Loaded loaded;
};

/** LV2 describes a range by its ends only, so its hosts normalise linearly. */
float lv2Normalised (const cindral::ParamSpec& entry, float plain)
{
    return entry.kind == cindral::ParamKind::Float ? (plain - entry.min) / (entry.max - entry.min)
                                                   : normalisedFor (entry, plain);
}

// A preset picked in the host changes values inside the plug-in; the host's own controls must
// then show what the plug-in holds, not what they showed before.
TEST_F (HostedLv2, ItsParametersShowTheValuesAPresetSets)
{
    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (kRate, kBlock);
    renderSine (plugin, 1);

    int program = 0;
    while (program < plugin.getNumPrograms() && plugin.getProgramName (program) != "Chipmunk Fryer")
        ++program;
    ASSERT_LT (program, plugin.getNumPrograms());
    plugin.setCurrentProgram (program);
    for (int block = 0; block < 10; ++block)
    {
        runMessageLoop (20);
        renderSine (plugin, 1);
    }

    int movedByThePreset = 0;
    for (const auto& entry : cindral::kParamSpecs)
    {
        auto* parameter = hostedParameter (entry.id);
        ASSERT_NE (parameter, nullptr) << entry.id;
        const auto held = savedPluginValue (entry.id);
        movedByThePreset += std::abs (held - entry.defaultValue) > 0.001f * (entry.max - entry.min) ? 1 : 0;
        EXPECT_NEAR (parameter->getValue(), lv2Normalised (entry, held), 1.0e-4f) << entry.id << " holds " << held;
    }
    EXPECT_GE (movedByThePreset, 6);

    plugin.releaseResources();
}

// The host's menu shows the bundle's labelled values; picking one must select, inside the
// plug-in, the item with that label.
TEST_F (HostedLv2, EveryLabelledChoiceSelectsTheItemItNames)
{
    auto& plugin = *loaded.instance;
    plugin.prepareToPlay (kRate, kBlock);

    for (const auto& entry : cindral::kParamSpecs)
    {
        if (entry.kind != cindral::ParamKind::Choice)
            continue;

        auto* parameter = hostedParameter (entry.id);
        ASSERT_NE (parameter, nullptr) << entry.id;

        const auto items = cindral::getChoiceList (entry.choiceList);
        EXPECT_EQ (parameter->getAllValueStrings(), items) << entry.id;

        for (const auto& label : parameter->getAllValueStrings())
        {
            parameter->setValueNotifyingHost (parameter->getValueForText (label));
            renderSine (plugin, 1);
            const auto selected = savedPluginValue (entry.id);
            EXPECT_EQ (items[juce::roundToInt (selected)], label) << entry.id << " holds " << selected;
        }
    }

    plugin.releaseResources();
}

// The "enabled" port is the LV2 host's bypass.
TEST_F (HostedLv2, BypassKeepsTheLatencyAndDoesNotClick)
{
    expectLatencyTrueBypass (*loaded.instance);
}

TEST_F (HostedLv2, LoadsAndPassesAudio)
{
    EXPECT_EQ (loaded.description->name, "The Cindral");

    auto& plugin = *loaded.instance;
    EXPECT_NE (findParameter (plugin, "ZOVAZ"), nullptr);
    plugin.prepareToPlay (kRate, kBlock);
    const auto output = renderSine (plugin, 8);
    EXPECT_GT (output.getRMSLevel (0, kBlock * 4, kBlock * 4), 0.01f);
    plugin.releaseResources();
}
#endif

} // namespace
