/*
 * Orders components by their place on the canvas rather than by their order in the component tree.
 * Every query collects the eligible descendants of a container afresh and sorts them by region,
 * then top edge, then left edge. Stepping finds the current component in that list and takes its
 * neighbour, so layout or visibility changes need no cache update. The purpose picks which JUCE
 * notion of focus container applies and whether a component must want keyboard focus.
 */
#include "ui/editor/RegionFocusTraverser.h"

#include "ui/editor/EditorLayout.h"

#include <algorithm>
#include <tuple>

namespace cindral::ui
{

// The canvas is held by reference and must outlive the traverser.
RegionFocusTraverser::RegionFocusTraverser (juce::Component& canvasToUse, Purpose purposeToServe)
    : canvas (canvasToUse),
      purpose (purposeToServe)
{
}

bool RegionFocusTraverser::isContainer (const juce::Component& component) const
{
    return purpose == Purpose::keyboard ? component.isKeyboardFocusContainer() : component.isFocusContainer();
}

bool RegionFocusTraverser::isVisited (const juce::Component& component) const
{
    return purpose == Purpose::accessibility || component.getWantsKeyboardFocus();
}

void RegionFocusTraverser::collect (juce::Component& parent, std::vector<juce::Component*>& found) const
{
    for (auto* child : parent.getChildren())
    {
        // Skips the whole subtree, not just this child.
        if (! child->isVisible() || ! child->isEnabled())
            continue;

        if (isVisited (*child))
            found.push_back (child);

        // A nested container can be listed itself, but its contents are left to its own traversal.
        if (! isContainer (*child))
            collect (*child, found);
    }
}

std::vector<juce::Component*> RegionFocusTraverser::getAllComponents (juce::Component* parent)
{
    std::vector<juce::Component*> found;
    if (parent == nullptr)
        return found;

    collect (*parent, found);

    const auto orderOf = [this] (juce::Component* component)
    {
        // Converted to canvas coordinates because focusRegionAt() expects them and nested
        // components have different parents. A box at (46, 128) sized 100 x 100 has its centre on
        // the first plate and sorts as (1, 128, 46), ahead of one at (182, 128).
        const auto area = canvas.getLocalArea (component, component->getLocalBounds());
        return std::make_tuple (layout::focusRegionAt (area.getCentre()), area.getY(), area.getX());
    };
    // Stable, so components with equal keys keep tree order, a parent before its children.
    std::stable_sort (found.begin(), found.end(),
                      [&orderOf] (juce::Component* a, juce::Component* b) { return orderOf (a) < orderOf (b); });
    return found;
}

juce::Component* RegionFocusTraverser::getDefaultComponent (juce::Component* parent)
{
    const auto all = getAllComponents (parent);
    return all.empty() ? nullptr : all.front();
}

juce::Component* RegionFocusTraverser::getNextComponent (juce::Component* current)
{
    return step (current, true);
}

juce::Component* RegionFocusTraverser::getPreviousComponent (juce::Component* current)
{
    return step (current, false);
}

juce::Component* RegionFocusTraverser::step (juce::Component* current, bool forwards)
{
    if (current == nullptr)
        return nullptr;

    // With no enclosing container the list is empty and the result is null.
    const auto all = getAllComponents (purpose == Purpose::keyboard ? current->findKeyboardFocusContainer()
                                                                    : current->findFocusContainer());
    const auto found = std::find (all.begin(), all.end(), current);
    if (found == all.end())
        return nullptr;

    // There is no wrap-around: stepping past either end returns null.
    if (forwards)
        return std::next (found) != all.end() ? *std::next (found) : nullptr;

    return found != all.begin() ? *std::prev (found) : nullptr;
}

} // namespace cindral::ui
