/*
 * Paints the chassis parts that are not components, and keeps a ready-made pixel copy of the
 * costly backdrop. The free functions hold no state: they draw in whatever coordinates the
 * caller's transform sets up, and leave their last colour set on `g`. The knob captions build on
 * the range texts and on the label width measured for the same style. CachedBackdrop compares a
 * key on each draw, runs the caller's painter only when that key changed, then copies just the
 * pixels under the current clip.
 */
#include "ui/editor/ChassisPainting.h"

#include "ui/design/DrawingHelpers.h"

namespace cindral::ui
{

namespace
{
    constexpr float kLipDrop = 1.25f;
    constexpr float kBevelInset = 1.25f;
    constexpr float kRuleGap = 8.0f;
    constexpr float kLongestRule = 24.0f;
    constexpr float kShortestRule = 4.0f;
    constexpr int kBackdropBandHeight = 40;

    /** One half of a rounded outline: the part above (or below) the rectangle's middle. */
    void drawHalfOutline (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, bool topHalf)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Grown by one unit so the clip does not shave the outer half of the stroke. For an area
        // 40 high the half is 21 high and starts at -1, so it still ends at the middle, 20.
        const auto half = topHalf ? area.expanded (1.0f).removeFromTop (area.getHeight() * 0.5f + 1.0f)
                                  : area.expanded (1.0f).removeFromBottom (area.getHeight() * 0.5f + 1.0f);
        g.reduceClipRegion (half.getSmallestIntegerContainer());
        g.drawRoundedRectangle (area, cornerRadius, 1.0f);
    }
}

void drawModulePlate (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    const auto& colours = tokens().colours;

    g.setColour (juce::Colours::black.withAlpha (0.74f));
    // The body below ends 0.5 inside `area` while the lip ends 1.25 under it, so 1.75 units of lip
    // show along the bottom edge.
    g.fillRoundedRectangle (area.translated (0.0f, kLipDrop), cornerRadius + 0.5f);

    const auto body = area.reduced (0.5f);
    juce::ColourGradient gradient (colours.canvasRaised.brighter (0.07f).withAlpha (0.82f), 0.0f, body.getY(),
                                   colours.canvas.darker (0.1f).withAlpha (0.88f), 0.0f, body.getBottom(), false);
    gradient.addColour (0.48, colours.canvasRaised.withMultipliedAlpha (0.76f));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (body, cornerRadius);

    g.setColour (colours.edge.withMultipliedAlpha (0.18f));
    g.drawRoundedRectangle (body, cornerRadius, 1.0f);

    const auto bevel = body.reduced (kBevelInset);
    // A corner radius of 6 gives a bevel radius of 4.75, keeping both curves concentric; radii
    // under 1.25 stop at zero.
    const auto bevelRadius = juce::jmax (0.0f, cornerRadius - kBevelInset);
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.07f));
    drawHalfOutline (g, bevel, bevelRadius, true);
    g.setColour (juce::Colours::black.withAlpha (0.36f));
    drawHalfOutline (g, bevel, bevelRadius, false);
}

void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    g.setColour (colour);
    drawLabel (g, text, area.toFloat(), TypeStyle::Micro, juce::Justification::centredLeft);
}

void drawReadout (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool active)
{
    if (area.isEmpty())
        return;

    const auto& colours = tokens().colours;
    g.setColour (juce::Colours::black.withAlpha (0.34f));
    g.fillRect (area.withTop (area.getBottom() - 1));

    g.setColour (active ? colours.ember400 : colours.textSecondary);
    drawLabel (g, text, area.toFloat(), TypeStyle::Value, juce::Justification::centred);
}

void drawRangeTexts (juce::Graphics& g, const KnobCaption& caption)
{
    g.setColour (tokens().colours.textTertiary);
    drawLabel (g, caption.lowText, caption.lowArea.toFloat(), TypeStyle::Micro, juce::Justification::centredLeft);
    drawLabel (g, caption.highText, caption.highArea.toFloat(), TypeStyle::Micro, juce::Justification::centredRight);
}

void drawKnobCaption (juce::Graphics& g, const KnobCaption& caption)
{
    // Its rules are measured from the caption's laid-out width.
    if (! repaintReachesText (g, caption.captionArea.getUnion (caption.lowArea).getUnion (caption.highArea)))
        return;

    drawRangeTexts (g, caption);

    const auto& colours = tokens().colours;
    const auto area = caption.captionArea.toFloat();
    g.setColour (colours.textSecondary);
    drawLabel (g, caption.caption, area, TypeStyle::Control, juce::Justification::centred);

    const auto halfText = labelWidth (caption.caption, TypeStyle::Control) * 0.5f;
    const auto leftRuleEnd = area.getCentreX() - halfText - kRuleGap;
    const auto rightRuleStart = area.getCentreX() + halfText + kRuleGap;
    // Both rules take the smallest room so they stay symmetric. With an area from 40 to 152 and
    // half a text width of 30, the left rule ends at 96 - 30 - 8 = 58 and 18 units remain. A text
    // too wide gives a negative length, which the next check drops.
    const auto length = juce::jmin (kLongestRule, leftRuleEnd - area.getX(), area.getRight() - rightRuleStart);
    if (length < kShortestRule)
        return;

    const auto y = area.getCentreY() - 0.5f;
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.42f));
    g.fillRect (juce::Rectangle<float> (leftRuleEnd - length, y, length, 1.0f));
    g.fillRect (juce::Rectangle<float> (rightRuleStart, y, length, 1.0f));
}

void CachedBackdrop::draw (juce::Graphics& g, juce::Rectangle<int> window, const juce::String& key,
                           const std::function<void (juce::Graphics&)>& paintBackdrop)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto fullKey = key + "@" + juce::String (scale) + "/" + window.toString();

    if (fullKey != paintedKey || ! image.isValid())
    {
        const auto pixels = (window.toFloat() * scale).getSmallestIntegerContainer();
        // The image is not cleared, so `paintBackdrop` has to cover every pixel. The minimum of 1
        // keeps an empty window from asking for an image without pixels.
        image = juce::Image (juce::Image::RGB, juce::jmax (pixels.getWidth(), 1), juce::jmax (pixels.getHeight(), 1), false);
        juce::Graphics backdrop (image);
        // Lets the painter work in the window's units. Image pixel (0, 0) stands for the origin of
        // `g`, so `window` is expected to start there.
        backdrop.addTransform (juce::AffineTransform::scale (scale));
        paintBackdrop (backdrop);
        paintedKey = fullKey;
    }

    // The window starts on a whole device pixel, so the copy is pixel for pixel. It goes a band
    // at a time, each only as wide as what is repainted within it: a copy of the whole image
    // makes the renderer intersect an edge table of every line of the window with the repaint.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (auto band = window.withHeight (kBackdropBandHeight); band.getY() < window.getBottom(); band.translate (0, kBackdropBandHeight))
    {
        const juce::Graphics::ScopedSaveState inBand (g);
        // False means nothing in this band is being repainted; leaving the iteration restores the
        // full clip for the next one.
        if (! g.reduceClipRegion (band))
            continue;

        // Rounded outwards so partly covered pixels are copied too, then cut to the image, since
        // the last band may reach past the window. At scale 1.5 a clip from x 10 to 31 becomes
        // pixels 15 to 47.
        const auto pixels = (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
        if (! pixels.isEmpty())
            g.drawImageTransformed (image.getClippedImage (pixels),
                                    juce::AffineTransform::translation (pixels.getPosition().toFloat()).scaled (1.0f / scale));
    }
}

} // namespace cindral::ui
