/*
 * Shows the detected note as a button-like control and, when activated, moves the frequency
 * parameter onto the measured resonance. setState() feeds it: it stores the reading, drops changes
 * too small to matter and repaints as little as it can. A left click, a plain Return and the
 * accessibility press action all end in tune(), which writes the latest noteHz to the parameter as
 * one gesture, or does nothing without a detected note. Hover, press and focus are flags that
 * paint() reads, and a press has to last until mouse up to count as a click.
 */
#include "ui/panels/KeyReadout.h"

#include "ui/design/DrawingHelpers.h"

namespace cindral::ui
{

namespace
{
    constexpr float kAccuracyStep = 0.005f;
    constexpr float kCorner = 4.0f;
    constexpr float kTextLeft = 10.0f;
    constexpr float kCaptionHeight = 12.0f;
    constexpr float kNoteWidth = 40.0f;
    constexpr float kHoverOutlineAlpha = 0.42f;

    juce::String centsText (int cents)
    {
        // The sign is added apart from the digits so the padding lands between them: 5 gives +05,
        // -7 gives -07 and 0 gives +00.
        return (cents >= 0 ? "+" : "-") + juce::String (std::abs (cents)).paddedLeft ('0', 2);
    }

    bool isPlainReturn (const juce::KeyPress& key)
    {
        return key.getKeyCode() == juce::KeyPress::returnKey
               && ! key.getModifiers().withoutMouseButtons().isAnyModifierKeyDown();
    }

    class ReadoutAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit ReadoutAccessibility (KeyReadout& readoutToUse)
            : juce::AccessibilityHandler (readoutToUse, juce::AccessibilityRole::button,
                                          juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                                  [&readoutToUse] { readoutToUse.tune(); })),
              readout (readoutToUse)
        {
        }

        juce::String getTitle() const override { return readout.describe(); }

    private:
        KeyReadout& readout;
    };
}

KeyReadout::KeyReadout (UIContext& contextToUse)
    : context (contextToUse)
{
    setWantsKeyboardFocus (true);
    setTooltip ("The strongest resonance in the incoming signal. Click to put Frequency on it.");
}

void KeyReadout::setState (const juce::String& text, bool noteFound, float newAccuracy, int newCents, float frequencyHz)
{
    // Stored before the early return below, so tune() uses the newest measurement even when
    // nothing visible changed.
    noteHz = frequencyHz;
    newAccuracy = juce::jlimit (0.0f, 1.0f, newAccuracy);

    const auto spokenChange = text != noteText || noteFound != hasNote;
    // Accuracy is compared with the last accepted value, not the last one received, so slow drift
    // still gets through: with 0.500 stored and the rest unchanged, 0.503 is dropped but 0.506 is
    // taken.
    if (! spokenChange && newCents == cents && std::abs (newAccuracy - accuracy) < kAccuracyStep)
        return;

    // While a note is held only its texts change; finding or losing one changes the hover outline.
    const auto onlyTextsChange = noteFound == hasNote;
    noteText = text;
    // onlyTextsChange has to be worked out before this line; afterwards its comparison would hold
    // every time.
    hasNote = noteFound;
    accuracy = newAccuracy;
    cents = newCents;
    setMouseCursor (hasNote ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (onlyTextsChange)
        repaint (valueRow());
    else
        repaint();

    // A change of cents or accuracy alone raises no event, so a wavering pitch is not announced
    // over and over.
    if (auto* handler = getAccessibilityHandler(); handler != nullptr && spokenChange)
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void KeyReadout::tune()
{
    auto* freq = findParameter (context, param::freq);
    if (! hasNote || noteHz <= 0.0f || freq == nullptr)
        return;

    // A new transaction keeps this step apart from the edit before it, so one undo takes back the
    // tuning alone. Without an undo manager the value is still set.
    if (auto* undoManager = context.parameters.undoManager)
        undoManager->beginNewTransaction (kTuneTransactionName);

    freq->beginChangeGesture();
    // snapToLegalValue() brings a measurement outside the parameter's range to the nearest end
    // before convertTo0to1(), which expects a value in range.
    freq->setValueNotifyingHost (freq->convertTo0to1 (freq->getNormalisableRange().snapToLegalValue (noteHz)));
    freq->endChangeGesture();
}

juce::String KeyReadout::describe() const
{
    if (! hasNote)
        return "No resonance detected";

    return "Strongest resonance " + noteText + ", " + juce::String (cents) + " cents";
}

juce::Rectangle<float> KeyReadout::wellArea (bool isPressed) const
{
    return { 2.0f, isPressed ? 5.0f : 4.0f, juce::jmax ((float) getWidth() - 4.0f, 0.0f), juce::jmax ((float) getHeight() - 8.0f, 0.0f) };
}

juce::Rectangle<float> KeyReadout::valueArea (juce::Rectangle<float> well) const
{
    const auto captionHeight = juce::jmin (well.getHeight(), kCaptionHeight);
    // In a component 100 by 48 the unpressed well spans x 2 to 98 and y 4 to 44, so the value area
    // runs from x 10 to 90 and y 16 to 44, below a 12 pixel caption.
    return { kTextLeft, well.getY() + captionHeight, juce::jmax (well.getWidth() - 16.0f, 0.0f), well.getHeight() - captionHeight };
}

juce::Rectangle<int> KeyReadout::valueRow() const
{
    // Where the note and its cents are written, pressed (a pixel lower) or not.
    return valueArea (wellArea (false)).getUnion (valueArea (wellArea (true))).getSmallestIntegerContainer().expanded (1);
}

void KeyReadout::paintWell (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The well's shadow reaches two pixels past it; its colours come from the tokens.
    wellPicture.draw (g, *this, area.expanded (2.0f), (float) tokens().generation,
                      [area] (juce::Graphics& wellGraphics) { drawWell (wellGraphics, area, kCorner); });
}

void KeyReadout::paint (juce::Graphics& g)
{
    const auto& colours = tokens().colours;
    const auto well = wellArea (pressed);
    const auto value = valueArea (well);
    const auto noteWidth = juce::jmin (value.getWidth(), kNoteWidth);

    paintWell (g, well);

    if (hovered && hasNote)
    {
        g.setColour (colours.ember400.withAlpha (kHoverOutlineAlpha));
        g.drawRoundedRectangle (well.reduced (0.5f), kCorner, 1.0f);
    }

    g.setColour (colours.textTertiary);
    drawLabel (g, "NOTE", value.withY (well.getY()).withHeight (value.getY() - well.getY()), TypeStyle::Micro,
               juce::Justification::centredLeft);

    g.setColour (hasNote ? colours.textSecondary.interpolatedWith (colours.textPrimary, accuracy) : colours.textSecondary);
    drawLabel (g, noteText, value.withWidth (noteWidth), TypeStyle::Module, juce::Justification::centredLeft);

    if (hasNote)
    {
        g.setColour (colours.textTertiary.interpolatedWith (colours.textSecondary, accuracy));
        drawLabel (g, centsText (cents), value.withTrimmedLeft (noteWidth), TypeStyle::Micro, juce::Justification::centredRight);
    }

    if (focused)
        drawHotFrame (g, well, 1.0f);
}

void KeyReadout::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void KeyReadout::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    pressed = false;
    repaint();
}

void KeyReadout::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || ! hasNote)
        return;

    pressed = true;
    repaint();
}

void KeyReadout::mouseUp (const juce::MouseEvent& e)
{
    // Read before it is cleared: tuning needs a press accepted by mouseDown() and a release inside
    // the bounds, so letting go outside cancels it.
    const auto wasPressed = pressed;
    pressed = false;
    repaint();

    if (wasPressed && getLocalBounds().contains (e.getPosition()))
        tune();
}

bool KeyReadout::keyPressed (const juce::KeyPress& key)
{
    // Returning false without a note lets the Return key travel on to the parent component.
    if (! isPlainReturn (key) || ! hasNote)
        return false;

    tune();
    return true;
}

void KeyReadout::focusGained (FocusChangeType)
{
    focused = true;
    repaint();
}

void KeyReadout::focusLost (FocusChangeType)
{
    focused = false;
    pressed = false;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> KeyReadout::createAccessibilityHandler()
{
    return std::make_unique<ReadoutAccessibility> (*this);
}

} // namespace cindral::ui
