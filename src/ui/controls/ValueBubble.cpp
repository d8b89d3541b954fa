/*
 * Shows a short text on a small rounded plate above another component. show() records the control,
 * stores the text, places the plate and raises it; update() and hide() act only for the recorded
 * control, so a late call for one control cannot disturb a bubble that another has taken over.
 * Placement happens when the text is set, not in paint(), so a control that moves leaves the
 * bubble behind until show() or an update() with a changed text.
 */
#include "ui/controls/ValueBubble.h"

#include "ui/design/DrawingHelpers.h"

namespace cindral::ui
{

namespace
{
    constexpr float kHeight = 20.0f;
    constexpr float kMinimumWidth = 44.0f;
    constexpr float kTextPadding = 8.0f;
    constexpr float kGapAboveControl = 3.0f;
    constexpr float kCorner = 5.0f;
}

ValueBubble::ValueBubble()
{
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
    setVisible (false);
}

void ValueBubble::show (juce::Component& control, const juce::String& newText)
{
    shownFor = &control;
    text = newText;
    placeAbove (control);
    setVisible (true);
    toFront (false);
    repaint();
}

void ValueBubble::update (const juce::Component& control, const juce::String& newText)
{
    if (shownFor != &control || text == newText)
        return;

    text = newText;
    placeAbove (*shownFor);
    repaint();
}

void ValueBubble::hide (const juce::Component& control)
{
    if (shownFor != &control)
        return;

    shownFor = nullptr;
    setVisible (false);
}

void ValueBubble::placeAbove (juce::Component& control)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    const auto area = parent->getLocalArea (&control, control.getLocalBounds()).toFloat();
    const auto width = juce::jmax (kMinimumWidth, labelWidth (text, TypeStyle::Value) + 2.0f * kTextPadding);
    // The centre lies half a plate above the gap: for a control whose top is at 100 it is 100 - 3
    // - 10 = 87, so the plate spans 77 to 97.
    auto bubble = juce::Rectangle<float> (width, kHeight)
                      .withCentre ({ area.getCentreX(), area.getY() - kGapAboveControl - kHeight * 0.5f });

    // Near an edge of the window the bubble moves inwards rather than being cut off.
    bubble = bubble.constrainedWithin (parent->getLocalBounds().toFloat());
    setBounds (bubble.getSmallestIntegerContainer());
}

void ValueBubble::paint (juce::Graphics& g)
{
    const auto& colours = tokens().colours;
    // Half a pixel in, so that the one-pixel outline, centred on the plate's edge, stays inside
    // the bounds.
    const auto plate = getLocalBounds().toFloat().reduced (0.5f);

    g.setColour (colours.controlWell);
    g.fillRoundedRectangle (plate, kCorner);
    g.setColour (colours.bakeliteBase.withAlpha (0.28f));
    g.drawRoundedRectangle (plate, kCorner, 1.0f);
    g.setColour (colours.textPrimary);
    drawLabel (g, text, getLocalBounds().toFloat(), TypeStyle::Value, juce::Justification::centred);
}

} // namespace cindral::ui
