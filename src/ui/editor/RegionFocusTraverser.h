#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace cindral::ui
{

/** The editor's focus order, by screen region as the eye reads the panel: the top bar, the
    left column, the centre, the right column, then the lower rows, module by module and,
    inside a module, top to bottom and left to right (regions from the layout table, so a
    panel added later falls into place with no list of controls to keep). It serves the Tab
    key, which visits only components that want the keyboard, and assistive technology, which
    is shown every visible component. A nested container (the settings overlay) is one stop
    and keeps its own order inside. */
class RegionFocusTraverser : public juce::ComponentTraverser
{
public:
    enum class Purpose
    {
        keyboard,
        accessibility
    };

    /** `canvas` is the component whose coordinates the layout table uses. */
    RegionFocusTraverser (juce::Component& canvas, Purpose purpose);

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    bool isContainer (const juce::Component& component) const;
    bool isVisited (const juce::Component& component) const;
    void collect (juce::Component& parent, std::vector<juce::Component*>& found) const;
    juce::Component* step (juce::Component* current, bool forwards);

    juce::Component& canvas;
    const Purpose purpose;
};

} // namespace cindral::ui
