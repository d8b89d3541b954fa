#include "support/HostTorture.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <iostream>

#if ! JUCE_WINDOWS
 #include "support/LoopbackFeedServer.h"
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

juce::AudioBuffer<float> renderSine (juce::AudioPluginInstance& plugin, int blocks)
{
    juce::AudioBuffer<float> all (2, kBlock * blocks);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < all.getNumSamples(); ++i)
            all.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / kRate));

    juce::AudioBuffer<float> output (all);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, b * kBlock, kBlock);
        plugin.processBlock (block, midi);
    }
    return output;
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
TEST (HostedLv2, LoadsAndPassesAudio)
{
    const juce::File lv2Bundle (CINDRAL_LV2_BUNDLE);
    juce::LV2PluginFormat format;
    ASSERT_TRUE (lv2Bundle.isDirectory()) << lv2Bundle.getFullPathName();

    const auto uris = format.searchPathsForPlugins (juce::FileSearchPath (lv2Bundle.getParentDirectory().getFullPathName()), false, false);
    juce::String uri;
    for (const auto& candidate : uris)
        if (candidate.endsWith ("/plugins/the-cindral"))
            uri = candidate;
    ASSERT_TRUE (uri.isNotEmpty()) << uris.joinIntoString (", ");

    auto loaded = loadFrom (format, uri);
    ASSERT_NE (loaded.instance, nullptr);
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
