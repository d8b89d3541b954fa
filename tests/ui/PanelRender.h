#pragma once

#include "ui/design/DesignTokens.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/editor/ChassisPainting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace cindral::ui::test
{

/** A module painted as the editor shows it: on its plate with the plate's title (none where the
    chassis writes it elsewhere), over the canvas, at a scale. */
inline juce::Image renderOnPlate (juce::Component& panel, const juce::String& title, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panel.getWidth() * scale),
                       juce::roundToInt ((float) panel.getHeight() * scale), true);
    juce::Graphics g (image);
    g.fillAll (tokens().colours.canvas);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawModulePlate (g, panel.getLocalBounds().toFloat(), 6.0f);
    g.setColour (tokens().colours.textSecondary.withMultipliedAlpha (0.92f));
    if (title.isNotEmpty())
        drawLabel (g, title, { 16.0f, 14.0f, (float) panel.getWidth() - 32.0f, 14.0f }, TypeStyle::Micro,
                   juce::Justification::centredLeft);
    panel.paintEntireComponent (g, true);
    return image;
}

/** How orange the most orange pixel of an area is (red minus blue): ember text and lamps reach
    far above 120, the warm greys of the inactive texts stay well below. */
inline int warmest (const juce::Image& image, juce::Rectangle<int> area)
{
    int warmth = -255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            warmth = juce::jmax (warmth, (int) pixel.getRed() - (int) pixel.getBlue());
        }
    return warmth;
}

/** The brightest pixel of an area, 0..255. */
inline int brightest (const juce::Image& image, juce::Rectangle<int> area)
{
    int level = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            level = juce::jmax (level, (int) juce::jmax (pixel.getRed(), pixel.getGreen(), pixel.getBlue()));
        }
    return level;
}

/** Pixels that differ between two renders at a scale, counted by whether they lie in a region
    of the component (by their centres) or outside it. */
struct ChangedPixels
{
    int inside = 0, outside = 0;
};

inline ChangedPixels changedPixels (const juce::Image& before, const juce::Image& after, const juce::RectangleList<int>& region, float scale)
{
    ChangedPixels changed;
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (before.getPixelAt (x, y) != after.getPixelAt (x, y))
                ++(region.containsPoint ((juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) / scale).toInt()) ? changed.inside
                                                                                                                   : changed.outside);
    return changed;
}

/** Records every repaint that reaches a component, its children's included, in place of
    painting: the component hands its repaint requests to its cached image first. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& watched) : component (watched)
    {
        component.setVisible (true);
        component.setCachedComponentImage (this);
        areas.clear(); // installing the recorder repaints the whole component once
    }

    ~RepaintRecorder() override = default;

    /** Hands the component back its own painting; the recorder is destroyed with this call. */
    static void stop (juce::Component& watched) { watched.setCachedComponentImage (nullptr); }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back (component.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
    void releaseResources() override {}

    juce::Component& component;
    std::vector<juce::Rectangle<int>> areas;
};

} // namespace cindral::ui::test
