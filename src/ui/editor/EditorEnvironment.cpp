/*
 * Wires the environment's callbacks to JUCE and the update check. The first call to current()
 * builds one shared, mutable instance, so a replaced callback stays in force until something sets
 * it again.
 */
#include "ui/editor/EditorEnvironment.h"

namespace cindral::ui
{

EditorEnvironment EditorEnvironment::desktop()
{
    EditorEnvironment environment;

    environment.mainDisplayArea = []
    {
        // An empty area counts as no usable display in the scale rules.
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
    };

    environment.updateInfo = [] { return UpdateCheck::getInstance().getInfo(); };
    environment.openPage = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };
    return environment;
}

EditorEnvironment& EditorEnvironment::current()
{
    static EditorEnvironment environment = desktop();
    return environment;
}

} // namespace cindral::ui
