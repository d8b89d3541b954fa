/*
 * Turns stored numbers, display areas and window sizes into canvas scales. Opening tries the
 * instance's scale, then the last closed one, then a share of the display, and clamps the winner.
 * Resizing goes the other way, from a window to the scale that fits it. The functions keep no
 * state, so callers pass in the display area or limit.
 */
#include "ui/editor/EditorScale.h"

#include "ui/editor/EditorLayout.h"

#include <cmath>

namespace cindral::ui
{

namespace
{
    constexpr float kSmallestStoredScale = 0.01f;
    constexpr float kScaleWithoutDisplay = 1.4f;
    constexpr float kLargestFirstScale = 1.75f;

    // What a window needs around the canvas within the display's user area: a host's or the
    // Standalone's title bar (the Standalone's own is 26 px) and JUCE's notice bar in the
    // Standalone (30 px), with room to spare for a host's toolbar.
    constexpr float kWindowChromeHeight = 80.0f;

    bool isUsableDisplay (juce::Rectangle<int> area) noexcept
    {
        // The smallest usable area is 320 x 240; an empty rectangle fails here too.
        return area.getWidth() > 319 && area.getHeight() > 239;
    }
}

std::optional<float> usableScale (float storedScale)
{
    if (std::isfinite (storedScale) && storedScale > kSmallestStoredScale)
        return storedScale;

    return std::nullopt;
}

float maxDisplayScale (juce::Rectangle<int> mainDisplayArea, int logicalHeight)
{
    if (! isUsableDisplay (mainDisplayArea))
        return kMaximumEditorScale;

    // For a 1920 x 1040 area and height 748, the height gives 960 / 748 = 1.28 and the width 1.57,
    // so 1.28 wins. The floor keeps the result at 0.75 even where the canvas cannot fit.
    return juce::jmax (kMinimumEditorScale,
                       juce::jmin (((float) mainDisplayArea.getHeight() - kWindowChromeHeight) / (float) logicalHeight,
                                   (float) mainDisplayArea.getWidth() * 0.98f / (float) layout::kCanvasWidth));
}

float firstOpenScale (juce::Rectangle<int> mainDisplayArea)
{
    if (! isUsableDisplay (mainDisplayArea))
        return kScaleWithoutDisplay;

    // Measured against the full height whatever the layout: 1920 x 1040 gives 1.44 by width and
    // 1.14 by height, so 1.14.
    const auto fitting = juce::jmin (kLargestFirstScale,
                                     (float) mainDisplayArea.getWidth() * 0.9f / (float) layout::kCanvasWidth,
                                     (float) mainDisplayArea.getHeight() * 0.82f / (float) layout::kFullHeight);
    return juce::jlimit (kMinimumEditorScale, kMaximumEditorScale, fitting);
}

float chooseEditorScale (float instanceScale, std::optional<float> lastClosedScale, juce::Rectangle<int> mainDisplayArea)
{
    // Only an unusable value falls through to the next source. A stored 5 is usable, so it is
    // clamped to 2 below and the last closed scale is not consulted.
    auto scale = usableScale (instanceScale);
    if (! scale.has_value())
        scale = lastClosedScale.has_value() ? usableScale (*lastClosedScale) : std::nullopt;

    return juce::jlimit (kMinimumEditorScale, kMaximumEditorScale, scale.value_or (firstOpenScale (mainDisplayArea)));
}

float scaleForWindow (juce::Rectangle<int> window, int logicalHeight, float displayLimit)
{
    const auto fitting = juce::jmin ((float) window.getHeight() / (float) logicalHeight,
                                     (float) window.getWidth() / (float) layout::kCanvasWidth);
    // Below this the canvas stops shrinking and is larger than the window.
    if (fitting < kMinimumEditorScale)
        return kMinimumEditorScale;

    return juce::jmin (fitting, juce::jmin (displayLimit, kMaximumEditorScale));
}

} // namespace cindral::ui
