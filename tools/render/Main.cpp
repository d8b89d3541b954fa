// cindral-render: renders audio through the built plug-in, loaded as a host loads it.
//
// cindral-render [--plugin PATH] [--preset NAME|INDEX] [--set id=value ...] [--rate HZ]
//                [--block N] [--quality 2x|4x|8x] [in.wav] out.wav
// cindral-render --list
// cindral-render --screenshot out.png [--scale S] [--simple] [--preset NAME|INDEX] [--set id=value ...]

#include "DemoSignal.h"
#include "Screenshot.h"
#include "shared/ParameterTable.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <iostream>
#include <optional>

namespace
{

using cindral::kNumParameters;
using cindral::kParamSpecs;
using cindral::ParamKind;
using cindral::ParamSpec;

struct Failure
{
    juce::String message;
};

struct Options
{
    juce::File plugin;
    juce::String preset;
    std::vector<std::pair<int, float>> settings;
    std::optional<double> rate;
    int blockSize = 512;
    juce::File input, output;
    bool list = false;
    std::optional<cindral::tools::ScreenshotOptions> screenshot;
};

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

int parameterIndexOrFail (const juce::String& id)
{
    const auto index = cindral::findParameterIndex (id);
    if (index < 0)
        throw Failure { "unknown parameter id '" + id + "' (see --list)" };
    return index;
}

float numberOrFail (const juce::String& text, const juce::String& what)
{
    if (! text.trim().containsOnly ("0123456789.-+eE") || text.trim().isEmpty())
        throw Failure { "'" + text + "' is not a number for " + what };
    return text.getFloatValue();
}

cindral::tools::ScreenshotOptions& screenshotOptions (Options& options)
{
    if (! options.screenshot.has_value())
        options.screenshot.emplace();
    return *options.screenshot;
}

Options parseArguments (const juce::StringArray& args)
{
    Options options;
    options.plugin = defaultPlugin();
    juce::StringArray files;

    auto valueAfter = [&] (int& i) {
        if (i + 1 >= args.size())
            throw Failure { args[i] + " needs a value" };
        return args[++i];
    };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--list")
            options.list = true;
        else if (arg == "--screenshot")
            screenshotOptions (options).output = juce::File::getCurrentWorkingDirectory().getChildFile (valueAfter (i));
        else if (arg == "--scale")
        {
            const auto scale = numberOrFail (valueAfter (i), "--scale");
            if (scale < 0.75f || scale > 2.0f)
                throw Failure { "--scale must be between 0.75 and 2" };
            screenshotOptions (options).scale = scale;
        }
        else if (arg == "--simple")
            screenshotOptions (options).simpleMode = true;
        else if (arg == "--plugin")
            options.plugin = juce::File::getCurrentWorkingDirectory().getChildFile (valueAfter (i));
        else if (arg == "--preset")
            options.preset = valueAfter (i);
        else if (arg == "--set")
        {
            const auto assignment = valueAfter (i);
            if (! assignment.contains ("="))
                throw Failure { "--set takes id=value, not '" + assignment + "'" };
            const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
            options.settings.emplace_back (parameterIndexOrFail (id),
                                           numberOrFail (assignment.fromFirstOccurrenceOf ("=", false, false), id));
        }
        else if (arg == "--rate")
        {
            options.rate = numberOrFail (valueAfter (i), "--rate");
            if (*options.rate < 8000.0 || *options.rate > 384000.0)
                throw Failure { "--rate must be between 8000 and 384000 Hz" };
        }
        else if (arg == "--block")
        {
            options.blockSize = (int) numberOrFail (valueAfter (i), "--block");
            if (options.blockSize < 1 || options.blockSize > 65536)
                throw Failure { "--block must be between 1 and 65536" };
        }
        else if (arg == "--quality")
        {
            const auto quality = cindral::getChoiceList (5).indexOf (valueAfter (i));
            if (quality < 0)
                throw Failure { "--quality takes 2x, 4x or 8x" };
            options.settings.emplace_back (cindral::param::oversample, (float) quality);
        }
        else if (arg.startsWith ("--"))
            throw Failure { "unknown option " + arg };
        else
            files.add (arg);
    }

    if (options.list)
        return options;

    if (options.screenshot.has_value())
    {
        if (options.screenshot->output == juce::File() || ! files.isEmpty())
            throw Failure { "usage: cindral-render --screenshot out.png [--scale S] [--simple] [--preset NAME|INDEX]" };
        return options;
    }

    if (files.size() == 1)
        options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    else if (files.size() == 2)
    {
        options.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
        options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    }
    else
        throw Failure { "usage: cindral-render [--preset NAME|INDEX] [--set id=value ...] [--rate HZ] [--block N] "
                        "[--quality 2x|4x|8x] [in.wav] out.wav   (--list shows the parameters)" };

    return options;
}

juce::AudioBuffer<float> readInput (const juce::File& file, double& sampleRate)
{
    if (! file.existsAsFile())
        throw Failure { "cannot read '" + file.getFullPathName() + "': no such file" };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw Failure { "cannot read '" + file.getFullPathName() + "': not an audio file this tool understands" };
    if (reader->numChannels < 1 || reader->lengthInSamples > (juce::int64) std::numeric_limits<int>::max() / 2)
        throw Failure { "cannot read '" + file.getFullPathName() + "': unsupported channel count or length" };

    juce::AudioBuffer<float> audio ((int) juce::jmin (2u, reader->numChannels), (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, audio.getNumChannels() > 1);
    sampleRate = reader->sampleRate;
    return audio;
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
    if (preset.containsOnly ("0123456789") && preset.isNotEmpty())
    {
        const auto index = preset.getIntValue();
        if (index < plugin.getNumPrograms())
            return index;
    }

    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        if (plugin.getProgramName (i).equalsIgnoreCase (preset))
            return i;

    throw Failure { "no preset called '" + preset + "'" };
}

void applySettings (juce::AudioPluginInstance& plugin, const Options& options)
{
    if (options.preset.isNotEmpty())
        plugin.setCurrentProgram (programIndexOrFail (plugin, options.preset));

    const auto& parameters = plugin.getParameters();
    if (parameters.size() < kNumParameters)
        throw Failure { "the plug-in shows " + juce::String (parameters.size()) + " parameters, expected " + juce::String (kNumParameters) };

    for (const auto& [index, value] : options.settings)
        parameters[index]->setValueNotifyingHost (normalisedFromPlain (kParamSpecs[(size_t) index], value));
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
    const auto options = parseArguments (args);
    if (options.list)
    {
        printParameterList();
        return 0;
    }

    double sampleRate = options.rate.value_or (48000.0);

    if (options.screenshot.has_value())
    {
        auto plugin = loadPlugin (options.plugin, sampleRate, options.blockSize);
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
        double fileRate = 0.0;
        input = readInput (options.input, fileRate);
        if (options.rate && *options.rate != fileRate)
            throw Failure { "the input runs at " + juce::String (fileRate) + " Hz; resampling is not supported" };
        sampleRate = fileRate;
    }
    else
    {
        input = cindral::tools::makeDemoSignal (sampleRate);
    }

    auto plugin = loadPlugin (options.plugin, sampleRate, options.blockSize);
    const auto layout = input.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    plugin->setChannelLayoutOfBus (true, 0, layout);
    plugin->setChannelLayoutOfBus (false, 0, layout);

    applySettings (*plugin, options);
    plugin->setNonRealtime (true);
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

// Included last: Xlib's macros (Bool, None) would clash with names above.
#include <X11/Xlib.h>

// JUCE installs a lenient X error handler only for applications; Xlib's default one would end
// the tool on the first harmless error a bare X server reports.
static int ignoreXError (Display*, XErrorEvent*) { return 0; }

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (args);
    }
    catch (const Failure& failure)
    {
        std::cerr << "cindral-render: " << failure.message << std::endl;
        return 1;
    }
}
