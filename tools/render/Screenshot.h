#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace cindral::tools
{

struct ScreenshotOptions
{
    juce::File output;
    std::optional<float> scale;
    bool simpleMode = false;
};

/** Opens the hosted plug-in's editor in a window at the top-left of the X screen, lets it run
    its animations for a moment and writes what the screen shows there as a PNG. The scale and
    the simple layout reach the plug-in as a host would hand them over: inside its saved state.
    Throws a juce::String on failure. */
void writeEditorScreenshot (juce::AudioPluginInstance& plugin, const ScreenshotOptions& options);

} // namespace cindral::tools
