#include "plugin/Parameters.h"
#include "support/HostTorture.h"
#include "support/PlayingTransport.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <cstring>
#include <iostream>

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

juce::AudioBuffer<float> renderSine (juce::AudioPluginInstance& plugin, int blocks, float gain = 0.5f,
                                     cindral::test::PlayingTransport* transport = nullptr)
{
    juce::AudioBuffer<float> all (2, kBlock * blocks);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < all.getNumSamples(); ++i)
            all.setSample (ch, i, gain * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * i / kRate));

    juce::AudioBuffer<float> output (all);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, b * kBlock, kBlock);
        plugin.processBlock (block, midi);
        if (transport != nullptr)
            transport->advance (kBlock);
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
        auto output = renderSine (plugin, 12, gain, &transport);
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

    juce::LV2PluginFormat format;
    Loaded loaded;
};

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

        juce::AudioProcessorParameter* parameter = nullptr;
        for (auto* candidate : plugin.getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (candidate))
                if (hosted->getParameterID().endsWith (juce::String (":") + entry.id))
                    parameter = candidate;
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
