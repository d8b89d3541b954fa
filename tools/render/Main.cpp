// cindral-render: renders audio through the built plug-in, loaded as a host loads it.
//
// cindral-render [--plugin PATH] [--preset NAME|INDEX] [--set id=value ...] [--rate HZ]
//                [--block N] [--quality 2x|4x|8x] [--render-quality same|2x|4x|8x|8x-linear]
//                [--realtime] [in.wav] out.wav
// cindral-render --list
// cindral-render --screenshot out.png [--scale S] [--simple] [--preset NAME|INDEX] [--set id=value ...]

#include "AudioInput.h"
#include "DemoSignal.h"
#include "HostedSession.h"
#include "RenderArguments.h"
#include "ScreenCapture.h"
#include "Screenshot.h"
#include "shared/ParameterTable.h"
#include "shared/StoredValues.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <optional>

namespace
{

using cindral::kNumParameters;
using cindral::kParamSpecs;
using cindral::ParamKind;
using cindral::ParamSpec;

using cindral::tools::Failure;
using cindral::tools::RenderOptions;

juce::File defaultPlugin()
{
    // The bundle this tool was built with; the installed one otherwise.
    const auto built = juce::File (CINDRAL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    if (built.isDirectory())
        return built;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/The Cindral.vst3");
}

float normalisedFromPlain (const ParamSpec& entry, float plain)
{
    switch (entry.kind)
    {
        case ParamKind::Float:
            return juce::NormalisableRange<float> (entry.min, entry.max, 0.0f, entry.skew)
                       .convertTo0to1 (juce::jlimit (entry.min, entry.max, plain));
        case ParamKind::Bool:
            return plain >= 0.5f ? 1.0f : 0.0f;
        case ParamKind::Choice:
        {
            const auto last = (float) (cindral::getChoiceList (entry.choiceList).size() - 1);
            return juce::jlimit (0.0f, last, (float) juce::roundToInt (plain)) / last;
        }
        case ParamKind::Int:
            return (juce::jlimit (entry.min, entry.max, (float) juce::roundToInt (plain)) - entry.min) / (entry.max - entry.min);
    }
    return 0.0f;
}

juce::String describeRange (const ParamSpec& entry)
{
    switch (entry.kind)
    {
        case ParamKind::Float:
            return juce::String (entry.min) + " .. " + juce::String (entry.max) + entry.suffix;
        case ParamKind::Bool:
            return "0 (off) | 1 (on)";
        case ParamKind::Choice:
        {
            juce::StringArray items;
            const auto choices = cindral::getChoiceList (entry.choiceList);
            for (int i = 0; i < choices.size(); ++i)
                items.add (juce::String (i) + " " + choices[i]);
            return items.joinIntoString (" | ");
        }
        case ParamKind::Int:
            return juce::String ((int) entry.min) + " .. " + juce::String ((int) entry.max);
    }
    return {};
}

void printParameterList()
{
    std::cout << "id               default   range\n";
    for (const auto& entry : kParamSpecs)
        std::cout << juce::String (entry.id).paddedRight (' ', 16) << " "
                  << juce::String (entry.defaultValue).paddedRight (' ', 9) << " "
                  << describeRange (entry) << "\n";
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, double sampleRate, int blockSize)
{
    if (! bundle.exists())
        throw Failure { "no plug-in at '" + bundle.getFullPathName() + "' (build it first, or pass --plugin)" };

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        throw Failure { "'" + bundle.getFullPathName() + "' holds no VST3 plug-in" };

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw Failure { "cannot load the plug-in: " + error };
    return plugin;
}

int programIndexOrFail (juce::AudioPluginInstance& plugin, const juce::String& preset)
{
    if (const auto number = cindral::storedNumber (preset); number >= 0.0 && number < plugin.getNumPrograms() && number == std::floor (number))
        return (int) number;

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i).equalsIgnoreCase (preset))
            return i;

    throw Failure { "no preset called '" + preset + "'" };
}

void applySettings (juce::AudioPluginInstance& plugin, const RenderOptions& options)
{
    if (options.preset.isNotEmpty())
        plugin.setCurrentProgram (programIndexOrFail (plugin, options.preset));

    const auto& parameters = plugin.getParameters();
    if (parameters.size() < kNumParameters)
        throw Failure { "the plug-in shows " + juce::String (parameters.size()) + " parameters, expected " + juce::String (kNumParameters) };

    for (const auto& [index, value] : options.settings)
        parameters[index]->setValueNotifyingHost (normalisedFromPlain (kParamSpecs[(size_t) index], value));

    // The render quality lives in the session, as a project saved with it carries it.
    if (options.renderQuality.has_value()
        && ! cindral::tools::editHostedSession (plugin, [&options] (juce::XmlElement& session)
                                                { session.setAttribute ("renderQuality", *options.renderQuality); }))
        throw Failure { "the plug-in's state is not the session this tool knows" };
}

void showProgress (int done, int total)
{
    std::cerr << "\rrendering " << (100 * (juce::int64) done / juce::jmax (1, total)) << " %" << std::flush;
}

/** Runs the input and enough silence to flush the latency, and returns the output lined up
    with the input. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize)
{
    const auto channels = plugin.getTotalNumOutputChannels();
    const auto latency = plugin.getLatencySamples();
    const auto total = input.getNumSamples() + latency;
    const auto showsProgress = total > 30 * 48000;

    juce::AudioBuffer<float> block (juce::jmax (channels, plugin.getTotalNumInputChannels()), blockSize);
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, total - start);
        block.setSize (block.getNumChannels(), length, false, false, true);
        block.clear();

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            const auto source = juce::jmin (ch, input.getNumChannels() - 1);
            const auto available = juce::jlimit (0, length, input.getNumSamples() - start);
            if (available > 0)
                block.copyFrom (ch, 0, input, source, start, available);
        }

        plugin.processBlock (block, midi);

        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            for (int i = 0; i < length; ++i)
                if (const auto at = start + i - latency; at >= 0)
                    output.setSample (ch, at, block.getSample (juce::jmin (ch, block.getNumChannels() - 1), i));

        if (showsProgress && (start / blockSize) % 200 == 0)
            showProgress (start, total);
    }

    if (showsProgress)
        showProgress (total, total), std::cerr << "\n";
    return output;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        throw Failure { "cannot write '" + file.getFullPathName() + "'" };

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        throw Failure { "cannot write '" + file.getFullPathName() + "' as WAV" };
    stream.release();

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        throw Failure { "writing '" + file.getFullPathName() + "' failed" };
}

int run (const juce::StringArray& args)
{
    const auto options = cindral::tools::parseRenderArguments (args);
    if (options.list)
    {
        printParameterList();
        return 0;
    }

    double sampleRate = options.rate.value_or (48000.0);
    const auto bundle = options.plugin != juce::File() ? options.plugin : defaultPlugin();

    if (options.screenshot.has_value())
    {
        auto plugin = loadPlugin (bundle, sampleRate, options.blockSize);
        applySettings (*plugin, options);
        try
        {
            cindral::tools::writeEditorScreenshot (*plugin, *options.screenshot);
        }
        catch (const juce::String& message)
        {
            throw Failure { message };
        }
        std::cout << options.screenshot->output.getFullPathName() << std::endl;
        return 0;
    }

    juce::AudioBuffer<float> input;
    if (options.input != juce::File())
    {
        auto file = cindral::tools::readInputAudio (options.input.createInputStream(), options.input.getFullPathName());
        if (options.rate && *options.rate != file.sampleRate)
            throw Failure { "the input runs at " + juce::String (file.sampleRate) + " Hz; resampling is not supported" };
        input = std::move (file.samples);
        sampleRate = file.sampleRate;
    }
    else
    {
        input = cindral::tools::makeDemoSignal (sampleRate);
    }

    auto plugin = loadPlugin (bundle, sampleRate, options.blockSize);
    const auto layout = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    plugin->setChannelLayoutOfBus (true, 0, layout);
    plugin->setChannelLayoutOfBus (false, 0, layout);

    applySettings (*plugin, options);
    // Prepared as a DAW prepares a bounce, so the plug-in's render quality applies.
    plugin->setNonRealtime (! options.realtime);
    plugin->prepareToPlay (sampleRate, options.blockSize);

    // The plug-in reports a new latency through the message thread.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    const auto output = render (*plugin, input, options.blockSize);
    plugin->releaseResources();

    writeWav (options.output, output, sampleRate);
    std::cout << options.output.getFullPathName() << std::endl;
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    cindral::tools::tolerateHarmlessXErrors();
    juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        return run (cindral::tools::argumentsFromCommandLine (argc, argv));
    }
    catch (const Failure& failure)
    {
        std::cerr << "cindral-render: " << failure.message << std::endl;
        return 1;
    }
}
