#pragma once

#include "AudioOutput.h"
#include "Failure.h"
#include "Screenshot.h"
#include "shared/ParameterTable.h"

#include <optional>
#include <utility>
#include <vector>

namespace cindral::tools
{

/** What a command line asks of the render tool. */
struct RenderOptions
{
    juce::File plugin;                           // none: the bundle the tool was built with
    juce::String preset;
    std::vector<std::pair<int, float>> settings; // parameter index, plain value
    std::optional<double> rate;
    int blockSize = 512;
    bool realtime = false;                       // render as a live host plays, not as a bounce
    std::optional<int> renderQuality;            // the session's render quality, -1 for SAME
    std::optional<OutputFormat> format;          // none: from the output's name, else WAV
    std::optional<SampleDepth> depth;            // none: the input's own
    juce::Array<juce::File> inputs;              // none: the demo loop
    juce::File output;                           // one input (or the demo) to one file
    juce::File outputDirectory;                  // several inputs, each to its own name here
    bool help = false, version = false, list = false;
    std::optional<ScreenshotOptions> screenshot;
};

/** Reads the arguments without acting on any of them (no file is opened), so a fuzzer can call
    it. Throws a Failure saying what is wrong with a command line it cannot use. */
RenderOptions parseRenderArguments (const juce::StringArray& args);

/** The arguments after the program's name, decoded as UTF-8; throws a Failure for one that
    is not UTF-8. */
juce::StringArray argumentsFromCommandLine (int argc, const char* const* argv);

/** What --help prints: every option, explained. */
juce::String renderUsage();

/** A parameter's legal values as --list and the refusal of an out-of-range --set show them. */
juce::String describeRange (const ParamSpec& entry);

} // namespace cindral::tools
