#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cindral::tools
{

/** What the screen shows in `area` (desktop pixels): a hosted editor draws into a window of its
    own that no JUCE snapshot of the host's components reaches, so it is read back from the
    display server (X11) or the desktop (Windows). Throws a juce::String on failure. */
juce::Image captureScreenArea (juce::Rectangle<int> area);

/** JUCE installs a lenient X error handler only for applications; Xlib's default one would end
    a tool on the first harmless error a bare X server reports. Call before JUCE starts. Nothing
    to do on Windows. */
void tolerateHarmlessXErrors();

} // namespace cindral::tools
