#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace cindral::ui
{

/** "interface.xml": the scale of the editor that closed last, for instances that have none of
    their own yet. It is outside input like any file a user can edit. */
juce::File interfaceSettingsFile();

/** The scale a settings text holds, or nothing when the text is not a readable settings file
    or its scale is not finite and above 0.01. */
std::optional<float> parseInterfaceScale (const juce::String& text);

std::optional<float> readInterfaceScale (const juce::File& file);

/** Writes through a temporary file, so a crash never leaves half a settings file. */
bool writeInterfaceScale (const juce::File& file, float scale);

} // namespace cindral::ui
