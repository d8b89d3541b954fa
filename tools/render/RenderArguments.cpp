#include "RenderArguments.h"

#include "shared/ParameterTable.h"
#include "shared/StoredValues.h"
#include "shared/UntrustedText.h"

#include <cmath>
#include <cstring>

namespace cindral::tools
{

namespace
{
    constexpr double kMinRateHz = 8000.0, kMaxRateHz = 384000.0;
    constexpr float kMinBlockSize = 1.0f, kMaxBlockSize = 65536.0f;
    constexpr float kMinScale = 0.75f, kMaxScale = 2.0f;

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
        const auto number = (float) storedNumber (text.trim());
        if (! std::isfinite (number))
            throw Failure { "'" + text + "' is not a number for " + what };
        return number;
    }

    ScreenshotOptions& screenshotOptions (RenderOptions& options)
    {
        if (! options.screenshot.has_value())
            options.screenshot.emplace();
        return *options.screenshot;
    }
}

RenderOptions parseRenderArguments (const juce::StringArray& args)
{
    RenderOptions options;
    juce::StringArray files;
    const auto workingDirectory = juce::File::getCurrentWorkingDirectory();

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
            screenshotOptions (options).output = workingDirectory.getChildFile (valueAfter (i));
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
            options.plugin = workingDirectory.getChildFile (valueAfter (i));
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
            if (*options.rate < kMinRateHz || *options.rate > kMaxRateHz)
                throw Failure { "--rate must be between 8000 and 384000 Hz" };
        }
        else if (arg == "--block")
        {
            // Checked before the conversion: a float beyond the int range has no int value.
            const auto blockSize = numberOrFail (valueAfter (i), "--block");
            if (blockSize < kMinBlockSize || blockSize > kMaxBlockSize)
                throw Failure { "--block must be between 1 and 65536" };
            options.blockSize = (int) blockSize;
        }
        else if (arg == "--quality")
        {
            const auto quality = getChoiceList (5).indexOf (valueAfter (i));
            if (quality < 0)
                throw Failure { "--quality takes 2x, 4x or 8x" };
            options.settings.emplace_back (param::oversample, (float) quality);
        }
        else if (arg == "--render-quality")
        {
            const auto choice = juce::StringArray { "same", "2x", "4x", "8x", "8x-linear" }.indexOf (valueAfter (i), true);
            if (choice < 0)
                throw Failure { "--render-quality takes same, 2x, 4x, 8x or 8x-linear" };
            options.renderQuality = choice - 1;
        }
        else if (arg == "--realtime")
            options.realtime = true;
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
        options.output = workingDirectory.getChildFile (files[0]);
    else if (files.size() == 2)
    {
        options.input = workingDirectory.getChildFile (files[0]);
        options.output = workingDirectory.getChildFile (files[1]);
    }
    else
        throw Failure { "usage: cindral-render [--preset NAME|INDEX] [--set id=value ...] [--rate HZ] [--block N] "
                        "[--quality 2x|4x|8x] [--render-quality same|2x|4x|8x|8x-linear] [--realtime] [in.wav] out.wav   "
                        "(--list shows the parameters)" };

    return options;
}

juce::StringArray argumentsFromCommandLine (int argc, const char* const* argv)
{
    juce::StringArray args;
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

} // namespace cindral::tools
