#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace cindral::ui
{

inline constexpr float kMinimumEditorScale = 0.75f;
inline constexpr float kMaximumEditorScale = 2.0f;

/** A stored scale worth using: finite and above 0.01. */
std::optional<float> usableScale (float storedScale);

/** The largest scale at which a canvas of this logical height fits the main display's user
    area with room left for the window's title bar and a notice bar above it; 2 when there is
    no usable display. Not capped at 2. */
float maxDisplayScale (juce::Rectangle<int> mainDisplayArea, int logicalHeight);

/** The scale of an editor that has never been opened anywhere: a comfortable share of the
    main display, or 1.4 without one. */
float firstOpenScale (juce::Rectangle<int> mainDisplayArea);

/** The scale an editor opens at: the instance's own, else the one of the editor that closed
    last, else the display's. Always within 0.75..2. */
float chooseEditorScale (float instanceScale, std::optional<float> lastClosedScale, juce::Rectangle<int> mainDisplayArea);

/** The scale that fits the canvas into a window of this size. */
float scaleForWindow (juce::Rectangle<int> window, int logicalHeight, float displayLimit);

} // namespace cindral::ui
