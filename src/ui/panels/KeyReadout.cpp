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
    noteHz = frequencyHz;
    newAccuracy = juce::jlimit (0.0f, 1.0f, newAccuracy);

    const auto spokenChange = text != noteText || noteFound != hasNote;
    if (! spokenChange && newCents == cents && std::abs (newAccuracy - accuracy) < kAccuracyStep)
        return;

    // While a note is held only its texts change; finding or losing one changes the hover outline.
    const auto onlyTextsChange = noteFound == hasNote;
    noteText = text;
    hasNote = noteFound;
    accuracy = newAccuracy;
    cents = newCents;
    setMouseCursor (hasNote ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (onlyTextsChange)
        repaint (valueRow());
    else
        repaint();

    if (auto* handler = getAccessibilityHandler(); handler != nullptr && spokenChange)
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void KeyReadout::tune()
{
    auto* freq = findParameter (context, param::freq);
    if (! hasNote || noteHz <= 0.0f || freq == nullptr)
        return;

    if (auto* undoManager = context.parameters.undoManager)
        undoManager->beginNewTransaction (kTuneTransactionName);

    freq->beginChangeGesture();
    freq->setValueNotifyingHost (freq->convertTo0to1 (freq->getNormalisableRange().snapToLegalValue (noteHz)));
    freq->endChangeGesture();
}

juce::String KeyReadout::describe() const
{
    if (! hasNote)
        return "No resonance detected";

    return "Strongest resonance " + noteText + ", " + juce::String (cents) + " cents";
}

juce::Rectangle<int> KeyReadout::valueRow() const
{
    // Below the caption and inside the well, pressed (a pixel lower) or not.
    const auto wellHeight = juce::jmax ((float) getHeight() - 8.0f, 0.0f);
    const auto top = 4.0f + juce::jmin (wellHeight, kCaptionHeight);
    const auto textWidth = juce::jmax ((float) getWidth() - 20.0f, 0.0f);
    return juce::Rectangle<float> (kTextLeft, top, textWidth, wellHeight - (top - 4.0f) + 1.0f).getSmallestIntegerContainer().expanded (1);
}

void KeyReadout::paint (juce::Graphics& g)
{
    const auto& colours = tokens().colours;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto top = pressed ? 5.0f : 4.0f;
    const auto wellWidth = juce::jmax (w - 4.0f, 0.0f);
    const auto wellHeight = juce::jmax (h - 8.0f, 0.0f);
    const auto textWidth = juce::jmax (wellWidth - 16.0f, 0.0f);
    const auto noteWidth = juce::jmin (textWidth, kNoteWidth);
    const auto captionHeight = juce::jmin (wellHeight, kCaptionHeight);
    const juce::Rectangle<float> well { 2.0f, top, wellWidth, wellHeight };

    drawWell (g, well, kCorner);

    if (hovered && hasNote)
    {
        g.setColour (colours.ember400.withAlpha (kHoverOutlineAlpha));
        g.drawRoundedRectangle (2.5f, top + 0.5f, wellWidth - 1.0f, wellHeight - 1.0f, kCorner, 1.0f);
    }

    g.setColour (colours.textTertiary);
    drawLabel (g, "NOTE", { kTextLeft, top, textWidth, captionHeight }, TypeStyle::Micro, juce::Justification::centredLeft);

    const auto valueTop = top + captionHeight;
    const auto valueHeight = wellHeight - captionHeight;
    g.setColour (hasNote ? colours.textSecondary.interpolatedWith (colours.textPrimary, accuracy) : colours.textSecondary);
    drawLabel (g, noteText, { kTextLeft, valueTop, noteWidth, valueHeight }, TypeStyle::Module, juce::Justification::centredLeft);

    if (hasNote)
    {
        g.setColour (colours.textTertiary.interpolatedWith (colours.textSecondary, accuracy));
        drawLabel (g, centsText (cents), { kTextLeft + noteWidth, valueTop, textWidth - noteWidth, valueHeight },
                   TypeStyle::Micro, juce::Justification::centredRight);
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
    const auto wasPressed = pressed;
    pressed = false;
    repaint();

    if (wasPressed && getLocalBounds().contains (e.getPosition()))
        tune();
}

bool KeyReadout::keyPressed (const juce::KeyPress& key)
{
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
