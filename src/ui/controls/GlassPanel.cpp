/*
 * Draws a rounded plate in layers from back to front, using amounts that move over time. The mouse
 * handlers only set a target for the hover amount; animate() moves hover, highlight and sheen
 * towards their next values and returns whether anything changed. paint() then derives one raised
 * plate rectangle and hands it to each layer, so that they all shift together. The title row comes
 * last and shares only the raise.
 */
#include "ui/controls/GlassPanel.h"

#include "ui/design/DrawingHelpers.h"
#include "ui/resources/ResourceCache.h"

#include <cmath>

namespace cindral::ui
{

namespace
{
    constexpr double kSheenStepSeconds = 1.0 / 12.0;
    constexpr float kSheenBaseIntensity = 0.17f;
    // Together with the base this keeps the sheen intensity between 0.14 and 0.20.
    constexpr float kSheenIntensitySwing = 0.03f;
    constexpr float kHoverRaise = 2.0f;

    constexpr float kTitleInsetVariantOne = 24.0f;
    constexpr float kTitleInsetOther = 16.0f;
    constexpr float kTitleRowHeight = 24.0f;
    constexpr float kIconSize = 16.0f;
    constexpr float kIconGap = 8.0f;
    constexpr float kRuleGap = 16.0f;
}

GlassPanel::GlassPanel (AnimationManager& manager, int panelVariant)
    : AnimatedComponent (manager),
      variant (panelVariant)
{
    // The plate itself takes no clicks, but its child components still do.
    setInterceptsMouseClicks (false, true);
}

void GlassPanel::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    Component::setTitle (newTitle);
    // Measured here once because paintTitleRow() needs the width to place the rule after the text;
    // any other change to the title must update it too.
    titleWidth = labelWidth (title, TypeStyle::Module);
    repaint();
}

void GlassPanel::setIcon (const juce::String& assetName)
{
    icon.setAsset (assetName);
    repaint();
}

bool GlassPanel::animate (double elapsedSeconds)
{
    auto changed = hover.advance (elapsedSeconds);
    // The non-short-circuit |= matters: with || a moving hover would stop the highlight and the
    // sheen from advancing.
    changed |= lit.advance (elapsedSeconds);
    changed |= advanceSheen (elapsedSeconds);
    return changed;
}

bool GlassPanel::advanceSheen (double elapsedSeconds)
{
    sheenAccumulator += elapsedSeconds;
    if (sheenAccumulator < kSheenStepSeconds)
        return false;

    // Only whole steps are consumed and the remainder is carried over, so uneven ticks lose no
    // time. A tick of 0.2 s from an empty accumulator gives 2 steps and leaves about 0.033 s.
    const auto steps = std::floor (sheenAccumulator / kSheenStepSeconds);
    sheenAccumulator -= steps * kSheenStepSeconds;
    sheenPhase += steps * kSheenStepSeconds / tokens().motion.sheenCycle;
    // Keeps the phase in 0..1, for example 1.05 becomes 0.05; the angle below repeats each turn,
    // so the wrap causes no jump.
    sheenPhase -= std::floor (sheenPhase);

    const auto angle = juce::MathConstants<double>::twoPi * sheenPhase;
    sheenIntensity = kSheenBaseIntensity + kSheenIntensitySwing * (float) std::cos (angle);
    sheenOffset = (float) std::sin (angle);
    return true;
}

void GlassPanel::mouseEnter (const juce::MouseEvent&)
{
    // The flag is tested only on entry, so a panel whose flag is cleared while raised still
    // settles back on exit.
    if (hoverHighlight)
        hover.animateTo (1.0f, tokens().motion.hover);
}

void GlassPanel::mouseExit (const juce::MouseEvent&)
{
    hover.animateTo (0.0f, tokens().motion.hover);
}

std::unique_ptr<juce::AccessibilityHandler> GlassPanel::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

//==============================================================================
void GlassPanel::paint (juce::Graphics& g)
{
    const auto raise = kHoverRaise * hover.current;
    // The plate moves up without changing size: at full hover a panel 100 high spans -2 to 98.
    const auto plate = juce::Rectangle<float> (0.0f, -raise, (float) getWidth(), (float) getHeight());
    juce::Path plateShape;
    plateShape.addRoundedRectangle (plate, tokens().radius.panel);

    paintShadow (g, plate);
    paintBody (g, plateShape, plate);
    paintSheen (g, plateShape, plate);
    paintRim (g, plate);
    paintTopHighlight (g, plateShape, plate);

    if (title.isNotEmpty())
        paintTitleRow (g, raise);
}

void GlassPanel::paintShadow (juce::Graphics& g, juce::Rectangle<float> plate)
{
    const auto shadow = ResourceCache::getInstance().getShadowImage (getWidth(), getHeight(), tokens().radius.panel);
    g.setOpacity (0.85f - 0.15f * hover.current);
    // The image is larger than the plate by its margin, which is subtracted to line the two up.
    // The position is rounded to whole pixels.
    g.drawImageAt (shadow.image, (int) plate.getX() - shadow.margin, (int) std::round (plate.getY()) - shadow.margin);
    g.setOpacity (1.0f);
}

void GlassPanel::paintBody (juce::Graphics& g, const juce::Path& plateShape, juce::Rectangle<float> plate)
{
    const auto& colours = tokens().colours;
    const auto a = hover.current;
    // The base colour switches at the halfway point instead of blending; only the brightening of
    // the top edge follows hover continuously.
    const auto base = a > 0.5f ? colours.glassHover : colours.glass;

    juce::ColourGradient body = juce::ColourGradient::vertical (base.brighter (0.06f * a), plate.getY(),
                                                                base.darker (0.1f), plate.getBottom());
    body.addColour (0.55, base);
    g.setGradientFill (body);
    g.fillPath (plateShape);

    if (lit.current > 0.0f)
    {
        // The tint stays faint, reaching an alpha of 0.04 when the highlight is 1.
        g.setColour (colours.ember500.withAlpha (0.04f * lit.current));
        g.fillPath (plateShape);
    }
}

void GlassPanel::paintSheen (juce::Graphics& g, const juce::Path& plateShape, juce::Rectangle<float> plate)
{
    const auto& record = tokens();
    // Restores the clip and the transform on every way out, including the early return below.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (plateShape);

    // A radial gradient is round, so the sheen is drawn as a circle squashed into its ellipse.
    const auto width = 1.1f * plate.getWidth();
    const auto height = 0.7f * plate.getHeight();
    const juce::Point<float> centre (plate.getWidth() * record.lightX + sheenOffset,
                                     plate.getY() + plate.getHeight() * record.lightY);
    // An empty plate has nothing to show, and a zero width would break the division in the scale.
    if (width <= 0.0f || height <= 0.0f)
        return;

    // Scaling about the centre keeps the sheen in place. For a 200 x 100 plate the circle is 220
    // across and the vertical factor is 70 / 220, giving a 220 x 70 ellipse.
    g.addTransform (juce::AffineTransform::scale (1.0f, height / width, centre.x, centre.y));
    const auto glow = record.colours.edgeTop.withMultipliedAlpha (0.55f * sheenIntensity);
    g.setGradientFill (juce::ColourGradient (glow, centre, glow.withAlpha (0.0f), centre.translated (width * 0.5f, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (width, width).withCentre (centre));
}

void GlassPanel::paintRim (juce::Graphics& g, juce::Rectangle<float> plate)
{
    const auto& colours = tokens().colours;
    const auto strength = 0.13f + 0.05f * hover.current;
    // Half a pixel of inset keeps the 1 px stroke wholly within the plate's edge.
    const auto rim = plate.reduced (0.5f);

    juce::ColourGradient gradient = juce::ColourGradient::vertical (colours.edgeTop.withMultipliedAlpha (2.0f * strength), rim.getY(),
                                                                    colours.edge.withMultipliedAlpha (0.5f * strength), rim.getBottom());
    gradient.addColour (0.35, colours.edge.withMultipliedAlpha (strength));
    g.setGradientFill (gradient);
    g.drawRoundedRectangle (rim, tokens().radius.panel, 1.0f);
}

void GlassPanel::paintTopHighlight (juce::Graphics& g, const juce::Path& plateShape, juce::Rectangle<float> plate)
{
    const auto radius = tokens().radius.panel;
    const juce::Graphics::ScopedSaveState saved (g);
    // The stroke is centred on the plate's outline, so clipping leaves just its inner half along
    // the edge.
    g.reduceClipRegion (plateShape);

    juce::Path top;
    top.addRoundedRectangle (plate.getX(), plate.getY(), plate.getWidth(), 2.0f * radius, radius, radius,
                             true, true, false, false);
    g.setColour (tokens().colours.edgeTop.withMultipliedAlpha ((0.6f + 0.4f * hover.current) * sheenIntensity));
    g.strokePath (top, juce::PathStrokeType (1.0f));
}

void GlassPanel::paintTitleRow (juce::Graphics& g, float raise)
{
    const auto& colours = tokens().colours;
    const auto inset = variant == 1 ? kTitleInsetVariantOne : kTitleInsetOther;
    // The height shrinks on short panels: with an inset of 16, a panel 50 high leaves a row of 18.
    // At twice the inset or less nothing remains and the row is skipped.
    auto row = juce::Rectangle<float> (inset, inset - raise, (float) getWidth() - 2.0f * inset,
                                       juce::jmin (kTitleRowHeight, (float) getHeight() - 2.0f * inset));
    if (row.getWidth() <= 0.0f || row.getHeight() <= 0.0f)
        return;

    if (! icon.isEmpty())
    {
        // Taking the icon and its gap off the row moves the title 24 px to the right.
        const auto iconArea = row.removeFromLeft (kIconSize).withSizeKeepingCentre (kIconSize, kIconSize);
        icon.draw (g, iconArea, accentTitle ? colours.ember400 : colours.textSecondary);
        row.removeFromLeft (kIconGap);
    }

    g.setColour (accentTitle ? colours.textPrimary : colours.textSecondary);
    drawLabel (g, title, row, TypeStyle::Module, juce::Justification::centredLeft);

    // The rule fills the space the title leaves. In a 300 wide panel of variant 1 with an icon, an
    // 80 wide title starts at 48, so the rule runs from 144 to 276; a title too long for that gets
    // none.
    const auto ruleStart = row.getX() + titleWidth + kRuleGap;
    if (ruleStart < row.getRight())
    {
        g.setColour (colours.edge.withMultipliedAlpha (0.5f));
        g.fillRect (juce::Rectangle<float> (ruleStart, row.getCentreY() - 0.5f, row.getRight() - ruleStart, 1.0f));
    }
}

} // namespace cindral::ui
