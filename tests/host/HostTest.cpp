#include "support/HostTorture.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <thread>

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

/** Runs a sine through the plug-in; beforeBlock (if given) acts as the host between blocks. */
juce::AudioBuffer<float> renderSine (juce::AudioPluginInstance& plugin, int blocks,
                                     const std::function<void (int)>& beforeBlock = {})
{
    juce::AudioBuffer<float> output (2, kBlock * blocks);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            output.setSample (ch, i, testSine (i));

    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        if (beforeBlock)
            beforeBlock (b);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, b * kBlock, kBlock);
        plugin.processBlock (block, midi);
    }
    return output;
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

TEST_F (HostedVst3, OpensItsEditorInAWindow)
{
    auto& plugin = *loaded.instance;
    ASSERT_TRUE (plugin.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        juce::DocumentWindow window ("The Cindral", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        runMessageLoop (500);

        EXPECT_TRUE (editor->isShowing());
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
    }

    editor.reset();
    runMessageLoop (50);
}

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

    juce::LV2PluginFormat format;
    Loaded loaded;
};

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
