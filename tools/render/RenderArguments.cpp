/*
 * Turns the words of a command line into one RenderOptions, and supplies the texts that explain
 * them. argumentsFromCommandLine decodes argv, then parseRenderArguments walks the list once from
 * left to right, storing options as it meets them and gathering bare words as file names.
 * Combinations are judged only after that walk, because options may come in any order: placeFiles
 * splits the bare words into inputs and output, and the sample depth is then held against the
 * format. A refusal is a thrown Failure carrying the message, so the caller gets either usable
 * options or none.
 */
#include "RenderArguments.h"

#include "shared/StoredValues.h"
#include "shared/UntrustedText.h"

#include <cmath>
#include <cstring>

namespace cindral::tools
{

namespace
{
    // Both ends of these three ranges are accepted. The messages in parseRenderArguments, and
    // renderUsage for block and scale, spell the same numbers out by hand, so a change here has to
    // be made there too.
    constexpr double kMinRateHz = 8000.0, kMaxRateHz = 384000.0;
    constexpr float kMinBlockSize = 1.0f, kMaxBlockSize = 65536.0f;
    constexpr float kMinScale = 0.75f, kMaxScale = 2.0f;

    const char* const kSeeHelp = " (see --help)";

    int parameterIndexOrFail (const juce::String& id)
    {
        const auto index = findParameterIndex (id);
        if (index < 0)
            throw Failure { "unknown parameter id '" + id + "' (see --list)" };
        return index;
    }

    /** A finite decimal number: "1e999" reads as infinity, which no option can use. */
    float numberOrFail (const juce::String& text, const juce::String& what)
    {
        // The finite check comes after the narrowing to float, so 1e39, which fits a double but
        // not a float, is refused as well.
        const auto number = (float) storedNumber (text.trim());
        if (! std::isfinite (number))
            throw Failure { "'" + text + "' is not a number for " + what };
        return number;
    }

    /** Whether the plain value is one the parameter takes: within its range, and a whole number
        for a switch, a choice or a whole-number parameter. */
    bool isLegalValue (const ParamSpec& entry, float value)
    {
        const auto whole = value == std::floor (value);
        switch (entry.kind)
        {
            case ParamKind::Float: return value >= entry.min && value <= entry.max;
            case ParamKind::Bool: return value == 0.0f || value == 1.0f;
            // The choice list's length sets the limit, not the entry's min and max: a list of
            // three takes 0, 1 and 2 and refuses 3 and 1.5.
            case ParamKind::Choice: return whole && value >= 0.0f && value < (float) getChoiceList (entry.choiceList).size();
            case ParamKind::Int: return whole && value >= entry.min && value <= entry.max;
        }
        return false;
    }

    // Splits at the first "=" and returns the parameter's index with its plain value. Spaces
    // around either half are dropped, the id's here and the number's in numberOrFail.
    std::pair<int, float> settingOrFail (const juce::String& assignment)
    {
        // With no "=" the split below would take the whole text as the id and leave the value
        // empty, and the message would blame the wrong thing.
        if (! assignment.contains ("="))
            throw Failure { "--set takes id=value, not '" + assignment + "'" };

        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto index = parameterIndexOrFail (id);
        const auto& entry = kParamSpecs[(size_t) index];
        const auto value = numberOrFail (assignment.fromFirstOccurrenceOf ("=", false, false), id);
        if (! isLegalValue (entry, value))
            throw Failure { "--set " + assignment + ": " + id + " takes " + describeRange (entry) };
        return { index, value };
    }

    // Creates the screenshot options on first use, so --scale and --simple may stand before or
    // after --screenshot. Their mere presence puts parseRenderArguments on its screenshot path.
    ScreenshotOptions& screenshotOptions (RenderOptions& options)
    {
        if (! options.screenshot.has_value())
            options.screenshot.emplace();
        return *options.screenshot;
    }

    /** A name that starts with a dash is an option given by mistake (or a value left out), never
        a file: a file whose name starts with one is reached as ./-name. */
    juce::File fileOrFail (const juce::String& option, const juce::String& name)
    {
        // Catches a forgotten value: in "--out-dir --format wav" the word taken as the folder
        // would be "--format".
        if (name.startsWith ("-"))
            throw Failure { option + " needs a file or folder name, not '" + name + "' (a name that starts with a dash is given as ./" + name + ")" };
        return juce::File::getCurrentWorkingDirectory().getChildFile (name);
    }

    OutputFormat formatOrFail (const juce::String& name)
    {
        if (name.equalsIgnoreCase ("wav"))
            return OutputFormat::Wav;
        if (name.equalsIgnoreCase ("flac"))
            return OutputFormat::Flac;
        throw Failure { "--format takes wav or flac" };
    }

    SampleDepth depthOrFail (const juce::String& bits)
    {
        // Compares with the names describe gives, so the two cannot drift apart; case is ignored,
        // and "32F" works too.
        for (const auto depth : { SampleDepth::Int16, SampleDepth::Int24, SampleDepth::Float32 })
            if (bits.equalsIgnoreCase (describe (depth)))
                return depth;
        throw Failure { "--bits takes 16, 24 or 32f" };
    }

    /** Where the files of the command line go: one input (or none, for the demo) and an output
        file, or with --out-dir one input or more. */
    void placeFiles (RenderOptions& options, const juce::StringArray& files)
    {
        const auto workingDirectory = juce::File::getCurrentWorkingDirectory();
        // Names are not refused for a leading dash here, since those after "--" may rightly have
        // one. An absolute path is kept as it is.
        for (const auto& name : files)
            options.inputs.add (workingDirectory.getChildFile (name));

        // An empty File means --out-dir was not given. With it, every bare name is an input, and
        // both output and a format taken from its name stay unset.
        if (options.outputDirectory != juce::File())
        {
            if (options.inputs.isEmpty())
                throw Failure { "--out-dir needs at least one input file" + juce::String (kSeeHelp) };
            return;
        }

        if (options.inputs.isEmpty() || options.inputs.size() > 2)
            throw Failure { "give an output file, an input and an output file, or --out-dir DIR with input files" + juce::String (kSeeHelp) };
        // The last name is the output. "in.wav out.flac" leaves in.wav as the input, while
        // "out.flac" alone leaves no input, which stands for the demo loop.
        options.output = options.inputs.removeAndReturn (options.inputs.size() - 1);
        // An explicit --format wins over the extension, whatever the order of the words.
        if (! options.format.has_value() && options.output.hasFileExtension ("flac"))
            options.format = OutputFormat::Flac;
    }
}

RenderOptions parseRenderArguments (const juce::StringArray& args)
{
    // A repeated option overwrites its earlier value, except that --set and --quality append to
    // settings in the order given.
    RenderOptions options;
    juce::StringArray files;

    // Moves the caller's i onto the value, so the loop's own step then passes it: for "--rate
    // 44100" at 0 it returns word 1 and the loop goes on at 2. The bounds check runs before i
    // moves, so the message names the option.
    auto valueAfter = [&] (int& i) {
        if (i + 1 >= args.size())
            throw Failure { args[i] + " needs a value" + kSeeHelp };
        return args[++i];
    };

    for (int i = 0; i < args.size(); ++i)
    {
        // A reference to the option's own word, which still names the option after valueAfter has
        // moved i.
        const auto& arg = args[i];

        if (arg == "--")
        {
            // Everything after "--" is taken unread, and nothing is added when it is the last
            // word.
            files.addArray (args, i + 1);
            break;
        }

        if (arg == "-h" || arg == "--help")
            options.help = true;
        else if (arg == "-V" || arg == "--version")
            options.version = true;
        else if (arg == "--list")
            options.list = true;
        else if (arg == "--screenshot")
            screenshotOptions (options).output = fileOrFail (arg, valueAfter (i));
        else if (arg == "--scale")
        {
            const auto scale = numberOrFail (valueAfter (i), "--scale");
            if (scale < kMinScale || scale > kMaxScale)
                throw Failure { "--scale must be between 0.75 and 2" };
            screenshotOptions (options).scale = scale;
        }
        else if (arg == "--simple")
            screenshotOptions (options).simpleMode = true;
        else if (arg == "--plugin")
            options.plugin = fileOrFail (arg, valueAfter (i));
        else if (arg == "--preset")
            options.preset = valueAfter (i);
        else if (arg == "--set")
            options.settings.push_back (settingOrFail (valueAfter (i)));
        else if (arg == "--rate")
        {
            options.rate = numberOrFail (valueAfter (i), "--rate");
            if (*options.rate < kMinRateHz || *options.rate > kMaxRateHz)
                throw Failure { "--rate must be between 8000 and 384000 Hz" };
        }
        else if (arg == "--block")
        {
            // Checked before the conversion: a float beyond the int range has no int value.
            const auto blockSize = numberOrFail (valueAfter (i), "--block");
            if (blockSize < kMinBlockSize || blockSize > kMaxBlockSize)
                throw Failure { "--block must be between 1 and 65536" };
            // The cast drops a fraction, so 512.7 gives 512.
            options.blockSize = (int) blockSize;
        }
        else if (arg == "--quality")
        {
            // The word's position in the choice list is the parameter's plain value, so the result
            // joins the same settings as --set.
            const auto quality = getChoiceList (5).indexOf (valueAfter (i));
            if (quality < 0)
                throw Failure { "--quality takes 2x, 4x or 8x" };
            options.settings.emplace_back (param::oversample, (float) quality);
        }
        else if (arg == "--render-quality")
        {
            const auto choice = juce::StringArray { "same", "2x", "4x", "8x", "8x-linear" }.indexOf (valueAfter (i), true);
            // Must precede the subtraction below: a word not found is -1, which would turn into
            // -2.
            if (choice < 0)
                throw Failure { "--render-quality takes same, 2x, 4x, 8x or 8x-linear" };
            // Shifts the list so that "same" is -1, "2x" 0, "4x" 1, "8x" 2 and "8x-linear" 3.
            options.renderQuality = choice - 1;
        }
        else if (arg == "--realtime")
            options.realtime = true;
        else if (arg == "--out-dir")
            options.outputDirectory = fileOrFail (arg, valueAfter (i));
        else if (arg == "--format")
            options.format = formatOrFail (valueAfter (i));
        else if (arg == "--bits")
            options.depth = depthOrFail (valueAfter (i));
        else if (arg.startsWith ("-"))
            throw Failure { "unknown option '" + arg + "'" + kSeeHelp };
        else
            files.add (arg);
    }

    // Returns before the file checks, so --help needs no file names. A bad option anywhere on the
    // line has already thrown by now.
    if (options.help || options.version || options.list)
        return options;

    if (options.screenshot.has_value())
    {
        // The empty output also catches --scale or --simple given without --screenshot.
        if (options.screenshot->output == juce::File() || ! files.isEmpty() || options.outputDirectory != juce::File())
            throw Failure { "usage: cindral-render --screenshot out.png [--scale S] [--simple] [--preset NAME|INDEX]" };
        return options;
    }

    placeFiles (options, files);
    // Has to follow placeFiles, which may set FLAC from the output's name: "--bits 32f in.wav
    // out.flac" is refused here. An unset format or depth equals neither value and passes.
    if (options.format == OutputFormat::Flac && options.depth == SampleDepth::Float32)
        throw Failure { "FLAC holds 16 or 24-bit samples, not 32f" };
    return options;
}

juce::StringArray argumentsFromCommandLine (int argc, const char* const* argv)
{
    juce::StringArray args;
    // Starts at 1 to skip the program's name, so the number in the message counts the user's
    // arguments from 1.
    for (int i = 1; i < argc; ++i)
    {
        // JUCE steps through UTF-8 by the lead byte alone: a file name that is not UTF-8 would
        // send its path handling off the text (or round for ever).
        if (! isValidUtf8 (argv[i], std::strlen (argv[i])))
            throw Failure { "argument " + juce::String (i) + " is not UTF-8 text" };
        args.add (juce::String::fromUTF8 (argv[i]));
    }
    return args;
}

juce::String describeRange (const ParamSpec& entry)
{
    // Describes what isLegalValue accepts, kind by kind; settingOrFail prints it when refusing a
    // value, so the two must change together.
    switch (entry.kind)
    {
        case ParamKind::Float:
            return juce::String (entry.min) + " .. " + juce::String (entry.max) + entry.suffix;
        case ParamKind::Bool:
            return "0 (off) | 1 (on)";
        case ParamKind::Choice:
        {
            juce::StringArray items;
            const auto choices = getChoiceList (entry.choiceList);
            // Each name follows the index that --set takes for it, in the form "0 first | 1
            // second".
            for (int i = 0; i < choices.size(); ++i)
                items.add (juce::String (i) + " " + choices[i]);
            return items.joinIntoString (" | ");
        }
        case ParamKind::Int:
            // The casts print whole numbers without a decimal part.
            return juce::String ((int) entry.min) + " .. " + juce::String ((int) entry.max);
    }
    return {};
}

juce::String renderUsage()
{
    // A raw literal, printed with its line breaks and columns as typed. Defaults such as the block
    // size of 512 are copied from RenderOptions by hand.
    return R"(Usage:
  cindral-render [options] [in] out.wav|out.flac
  cindral-render [options] --out-dir DIR in1 in2 ...
  cindral-render --screenshot out.png [--scale S] [--simple] [--preset NAME|INDEX] [--set id=value ...]
  cindral-render --list | --help | --version

Renders audio through The Cindral's VST3, loaded as a DAW loads it and prepared as a DAW
prepares a bounce. The output is lined up with the input: the plug-in's latency is compensated.
With no input it renders a built-in 10-second drum-and-bass loop.

Sound:
  --preset NAME|INDEX   a factory preset, by name or by index (0 to 24)
  --set id=value        a parameter, by id, in the unit the editor shows (percent, Hz,
                        semitones, dB, a choice's index, 1/0 for a switch); repeat for more.
                        A value outside the parameter's range stops the tool with a message
                        naming the range (nothing is clamped). --list shows ids and ranges.
  --quality 2x|4x|8x    the QUALITY setting (oversampling)
  --render-quality same|2x|4x|8x|8x-linear
                        the session's RENDER setting, which applies to a bounce
  --realtime            render as a host playing live does (at QUALITY, whatever RENDER says)
  --block N             the host's block size, 1 to 65536 (default 512)
  --rate HZ             the demo loop's sample rate (default 48000); an input file keeps its own

Files:
  in                    WAV, AIFF, FLAC or Ogg Vorbis, mono or stereo (more channels: the
                        first two are rendered)
  out                   written as FLAC when its name ends in .flac, else as WAV
  --out-dir DIR         render every input file into DIR, each under its own name with the
                        output format's extension; one plug-in instance, reset between files.
                        A file that fails is reported and the others go on; the tool then
                        exits with status 1.
  --format wav|flac     the output format, whatever the output's name says
  --bits 16|24|32f      the output's samples: 16 or 24-bit integers, or 32-bit floating point
                        (WAV only). Default: the input's own depth (8 and 16-bit files give 16,
                        24-bit ones 24, 32-bit ones 32f, or 24 in FLAC; Ogg Vorbis and the demo
                        loop give 24). 16 bits are dithered (TPDF). Samples beyond full scale in
                        an integer format are clipped, and the tool says how many and how far
                        on the error stream.
  --plugin PATH         the VST3 bundle (default: the one the tool was built with, else
                        ~/.vst3/The Cindral.vst3)
  --                    what follows are file names, even those starting with a dash

The editor:
  --screenshot out.png  photograph the editor as a host shows it (needs an X display)
  --scale S             the editor's scale, 0.75 to 2
  --simple              the simple layout

Other:
  --list                every parameter's id, default and range
  -h, --help            this text
  -V, --version         the tool's product and version

Exit status: 0 when everything was rendered, 1 when anything failed.
)";
}

} // namespace cindral::tools
