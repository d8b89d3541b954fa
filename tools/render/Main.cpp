// cindral-render: renders audio through the built plug-in, loaded as a host loads it.
// `cindral-render --help` lists what it takes.

#include "AudioInput.h"
#include "AudioOutput.h"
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
using cindral::tools::InputAudio;
using cindral::tools::OutputFormat;
using cindral::tools::RenderOptions;
using cindral::tools::SampleDepth;

// A VST3 binary sits two folders inside its bundle (Name.vst3/Contents/platform), hence the two
// parents. The fallback path is not checked here; loadPlugin reports it if nothing is there.
juce::File defaultPlugin()
{
    // The bundle this tool was built with; the installed one otherwise.
    const auto built = juce::File (CINDRAL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
    if (built.isDirectory())
        return built;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/The Cindral.vst3");
}

// Turns a value in the parameter's own units into the 0..1 that setValueNotifyingHost takes.
// Values out of range are clamped to the nearest end, not refused.
float normalisedFromPlain (const ParamSpec& entry, float plain)
{
    switch (entry.kind)
    {
        case ParamKind::Float:
            // The interval of 0 means no snapping; the skew has to be the plug-in's own for the
            // value to come back as given.
            return juce::NormalisableRange<float> (entry.min, entry.max, 0.0f, entry.skew)
                       .convertTo0to1 (juce::jlimit (entry.min, entry.max, plain));
        case ParamKind::Bool:
            return plain >= 0.5f ? 1.0f : 0.0f;
        case ParamKind::Choice:
        {
            // Item 2 of 5 becomes 2 / 4 = 0.5. The divisor is the last index, so a list needs at
            // least two items.
            const auto last = (float) (cindral::getChoiceList (entry.choiceList).size() - 1);
            return juce::jlimit (0.0f, last, (float) juce::roundToInt (plain)) / last;
        }
        case ParamKind::Int:
            // With a range of 1 to 8, 3.4 rounds to 3 and becomes 2 / 7, about 0.286.
            return (juce::jlimit (entry.min, entry.max, (float) juce::roundToInt (plain)) - entry.min) / (entry.max - entry.min);
    }
    // Reached only by a kind that has no case above.
    return 0.0f;
}

void printParameterList()
{
    std::cout << "id               default   range\n";
    for (const auto& entry : kParamSpecs)
        std::cout << juce::String (entry.id).paddedRight (' ', 16) << " "
                  << juce::String (entry.defaultValue).paddedRight (' ', 9) << " "
                  << cindral::tools::describeRange (entry) << "\n";
}

// Creates the first plug-in the bundle describes, and throws a Failure if there is none or it will
// not load. It runs the message loop, so it must be called on the message thread while JUCE is
// initialised.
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

    // As in a DAW, the plug-in has settled before a program is picked: it takes a pick within a
    // moment of its start for the host reading the program it began with.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    return plugin;
}

// A whole number from 0 to one below the program count is taken as an index, so it wins over a
// program that has that number as its name. Anything else, such as 2.5 or a number past the end,
// is looked up as a name, ignoring case; the first match wins.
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
    // The program comes first because picking one sets parameters: done later, it would overwrite
    // the single settings below.
    if (options.preset.isNotEmpty())
        plugin.setCurrentProgram (programIndexOrFail (plugin, options.preset));

    const auto& parameters = plugin.getParameters();
    // The settings are applied by position, so the plug-in must list at least the table's
    // parameters, in the table's order. Further ones after them are accepted.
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
    // Widened to 64 bits because 100 * done would overflow an int beyond 21.4 million samples,
    // about seven and a half minutes at 48 kHz. Progress goes to the error stream, which leaves
    // standard output to the file paths.
    std::cerr << "\rrendering " << (100 * (juce::int64) done / juce::jmax (1, total)) << " %" << std::flush;
}

/** Runs the input and enough silence to flush the latency, and returns the output lined up
    with the input. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize)
{
    // Channel counts and latency are those of the prepared plug-in, so Renderer::prepare has to
    // run first.
    const auto channels = plugin.getTotalNumOutputChannels();
    const auto latency = plugin.getLatencySamples();
    // With 1000 input samples, a latency of 100 and blocks of 512, the total is 1100: blocks of
    // 512, 512 and 76. The first 100 output samples are dropped, and the last one processed, 1099,
    // lands at 999, the end of the output.
    const auto total = input.getNumSamples() + latency;
    const auto showsProgress = total > 30 * 48000;

    // processBlock works in place, so the block needs room for whichever side has more channels.
    juce::AudioBuffer<float> block (juce::jmax (channels, plugin.getTotalNumInputChannels()), blockSize);
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, total - start);
        // Shortens the last block without reallocating.
        block.setSize (block.getNumChannels(), length, false, false, true);
        // The block still holds the previous output. Without clearing, that would be fed back in
        // once the input has run out.
        block.clear();

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            // A mono input is repeated on every channel of the block.
            const auto source = juce::jmin (ch, input.getNumChannels() - 1);
            // Negative once start is past the input, and then limited to 0: in the example above,
            // the block at 1024 copies nothing and stays silent.
            const auto available = juce::jlimit (0, length, input.getNumSamples() - start);
            if (available > 0)
                block.copyFrom (ch, 0, input, source, start, available);
        }

        plugin.processBlock (block, midi);

        // Samples with a negative target are the latency's lead-in. No upper check is needed,
        // since start + i stays below total and total less the latency is the output's length.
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

juce::String decibels (float gain)
{
    // Gains below 1 bring their own minus sign; 1.12 reads as +1.0 dBFS.
    return (gain >= 1.0f ? "+" : "") + juce::String (juce::Decibels::gainToDecibels (gain), 1) + " dBFS";
}

/** Writes the render, saying on the error stream what an integer file clips of it. */
void writeOutput (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                  OutputFormat format, SampleDepth depth)
{
    // Written first: a failed write throws, so the warning below speaks only of a file that was
    // written.
    writeAudioFile (file, audio, sampleRate, format, depth);

    if (const auto overs = cindral::tools::findOvers (audio); overs.count > 0 && depth != SampleDepth::Float32)
        std::cerr << "cindral-render: warning: " << overs.count << " samples of '" << file.getFullPathName()
                  << "' went beyond full scale (peak " << decibels (overs.peak) << ") and were clipped in its "
                  << describe (depth) << "-bit samples; --bits 32f keeps them" << std::endl;
}

/** The depth asked for, else the input's own as far as the format holds it. */
SampleDepth outputDepth (const RenderOptions& options, SampleDepth inputDepth, OutputFormat format)
{
    // FLAC stores integers only, so a 32-bit float depth becomes 24 bits there, whether it was
    // asked for or came from the input.
    const auto depth = options.depth.value_or (inputDepth);
    return format == OutputFormat::Flac && depth == SampleDepth::Float32 ? SampleDepth::Int24 : depth;
}

/** One plug-in instance, prepared afresh for each file the way a host prepares a bounce. */
class Renderer
{
public:
    /** The rate is the one the plug-in is created at; each file prepares it at its own. */
    Renderer (const RenderOptions& renderOptions, double sampleRate)
        : options (renderOptions),
          plugin (loadPlugin (options.plugin != juce::File() ? options.plugin : defaultPlugin(), sampleRate, options.blockSize))
    {
        // Applied once, before the first prepare; the files of a batch all rely on the plug-in
        // keeping these settings through release, prepare and reset.
        applySettings (*plugin, options);
    }

    ~Renderer()
    {
        // An instance used just for a screenshot is not prepared by this class, so it has nothing
        // to release.
        if (prepared)
            plugin->releaseResources();
    }

    juce::AudioPluginInstance& instance() { return *plugin; }

    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, double sampleRate)
    {
        // Has to come before render, because the layout and the rate can change the latency that
        // render reads.
        prepare (input.getNumChannels(), sampleRate);
        return render (*plugin, input, options.blockSize);
    }

private:
    /** Every file starts from a plug-in just prepared and reset: nothing of the last file rings on. */
    void prepare (int channels, double sampleRate)
    {
        // VST3 allows bus layouts to change only while the plug-in is inactive, so the last file's
        // resources go before the new layout is set.
        if (prepared)
            plugin->releaseResources();

        // Anything but one channel is treated as stereo; readInputAudio and the demo signal
        // deliver at most two.
        const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        plugin->setChannelLayoutOfBus (true, 0, layout);
        plugin->setChannelLayoutOfBus (false, 0, layout);
        // Prepared as a DAW prepares a bounce, so the plug-in's render quality applies.
        plugin->setNonRealtime (! options.realtime);
        // The non-realtime flag is set before this call because a VST3 plug-in receives its
        // process mode with the setup made here.
        plugin->prepareToPlay (sampleRate, options.blockSize);
        prepared = true;

        // The plug-in reports a new latency through the message thread.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        // Comes last, so that whatever the messages above set off is cleared too before the first
        // block.
        plugin->reset();
    }

    // Declared before plugin, as the constructor's plugin initialiser already reads it; members
    // are initialised in the order of declaration.
    const RenderOptions options;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    bool prepared = false;
};

/** The rate of the demo loop, and the one the plug-in is created at before a file's own. */
double demoRate (const RenderOptions& options)
{
    return options.rate.value_or (48000.0);
}

// For files, a rate option is a check and not a conversion: it must equal the file's rate exactly.
// A file that cannot be opened gives a null stream, which readInputAudio turns into a Failure.
InputAudio readInput (const juce::File& file, const RenderOptions& options)
{
    auto audio = cindral::tools::readInputAudio (file.createInputStream(), file.getFullPathName());
    if (options.rate && *options.rate != audio.sampleRate)
        throw Failure { "'" + file.getFullPathName() + "' runs at " + juce::String (audio.sampleRate)
                        + " Hz; resampling is not supported" };
    return audio;
}

int renderOne (const RenderOptions& options)
{
    // The input is read before the plug-in is loaded, so an unusable file fails without that wait.
    InputAudio input;
    if (options.inputs.isEmpty())
        input = { cindral::tools::makeDemoSignal (demoRate (options)), demoRate (options), SampleDepth::Int24 };
    else
        input = readInput (options.inputs.getFirst(), options);

    Renderer renderer (options, input.sampleRate);
    const auto output = renderer.process (input.samples, input.sampleRate);
    const auto format = options.format.value_or (OutputFormat::Wav);
    writeOutput (options.output, output, input.sampleRate, format, outputDepth (options, input.depth, format));
    std::cout << options.output.getFullPathName() << std::endl;
    return 0;
}

/** Renders each input into the output folder under its own name. A file that fails is reported
    and the others go on; the status says whether any failed. */
int renderBatch (const RenderOptions& options)
{
    const auto format = options.format.value_or (OutputFormat::Wav);
    const auto extension = format == OutputFormat::Flac ? ".flac" : ".wav";
    const auto total = options.inputs.size();

    // One instance serves the whole batch. It is created outside the try below, so a plug-in that
    // will not load or a bad preset ends the run instead of being counted once per file.
    Renderer renderer (options, demoRate (options));
    juce::Array<juce::File> written;
    int failed = 0;

    for (int i = 0; i < total; ++i)
    {
        const auto& input = options.inputs.getReference (i);
        const auto output = options.outputDirectory.getChildFile (input.getFileNameWithoutExtension() + extension);
        std::cerr << "[" << (i + 1) << "/" << total << "] " << input.getFileName() << " -> " << output.getFullPathName() << std::endl;

        try
        {
            // Both checks come before any reading or writing, because writeAudioFile deletes its
            // target first. With a/kick.wav and b/kick.wav as inputs, the second is refused since
            // both would become kick.wav.
            if (options.inputs.contains (output))
                throw Failure { "'" + output.getFullPathName() + "' would replace one of the inputs" };
            if (written.contains (output))
                throw Failure { "'" + output.getFullPathName() + "' was already written from another input of the same name" };

            const auto audio = readInput (input, options);
            writeOutput (output, renderer.process (audio.samples, audio.sampleRate), audio.sampleRate, format,
                         outputDepth (options, audio.depth, format));
            // Added only after a successful write, so an input that failed does not block a later
            // one of the same name.
            written.add (output);
            std::cout << output.getFullPathName() << std::endl;
        }
        catch (const Failure& failure)
        {
            // Only a Failure is counted and passed over; any other exception leaves the batch.
            ++failed;
            std::cerr << "cindral-render: " << failure.message << std::endl;
        }
    }

    std::cerr << "rendered " << written.size() << " of " << total << " files" << (failed > 0 ? ", " + juce::String (failed) + " failed" : juce::String())
              << std::endl;
    return failed > 0 ? 1 : 0;
}

int screenshot (const RenderOptions& options)
{
    Renderer renderer (options, demoRate (options));
    try
    {
        cindral::tools::writeEditorScreenshot (renderer.instance(), *options.screenshot);
    }
    catch (const juce::String& message)
    {
        // Rethrown as a Failure, the one type main catches; a juce::String would end the program
        // without a message.
        throw Failure { message };
    }
    std::cout << options.screenshot->output.getFullPathName() << std::endl;
    return 0;
}

int run (const juce::StringArray& args)
{
    // The order of the tests below is the precedence: help wins over version, then the list, a
    // screenshot, a batch and, with none of these, a single render.
    const auto options = cindral::tools::parseRenderArguments (args);
    if (options.help)
        std::cout << cindral::tools::renderUsage();
    else if (options.version)
        std::cout << "cindral-render (The Cindral) " << CINDRAL_VERSION << "\n"
                  << "Kelvane Dezizuvediv. Licensed under the GNU General Public License v3.0.\n";
    else if (options.list)
        printParameterList();
    else if (options.screenshot.has_value())
        return screenshot (options);
    else if (options.outputDirectory != juce::File())
        return renderBatch (options);
    else
        return renderOne (options);
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    // Before the initialiser, which starts JUCE and may already open the display.
    cindral::tools::tolerateHarmlessXErrors();
    // Outlives everything run creates, so the plug-in is destroyed while JUCE's message manager
    // still exists.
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
