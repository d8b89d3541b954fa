#pragma once

#include "update/UpdateCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace cindral::ui
{

/** What the editor asks of the desktop. Tests replace it, so the scale rule and the update link
    can be checked without a real screen, network or browser. Message thread only. */
struct EditorEnvironment
{
    /** The user area of the main display; empty when there is none. */
    std::function<juce::Rectangle<int>()> mainDisplayArea;

    /** What the update check has published so far. */
    std::function<UpdateInfo()> updateInfo;

    /** Opens a web page in the default browser. */
    std::function<void (const juce::URL&)> openPage;

    /** The process's environment: the real desktop until a test replaces it. */
    static EditorEnvironment& current();

    static EditorEnvironment desktop();
};

} // namespace cindral::ui
