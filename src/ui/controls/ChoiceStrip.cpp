/*
 * Shows one value out of a list as a row of segments, a stepper or a drop-down, and lets mouse,
 * wheel, keys and screen readers change it. The value lives outside the strip, in a parameter or
 * behind a setting's get and set functions, and getIndex reads it afresh each time. User changes
 * go through setIndex, which wraps the index and writes it to whichever source is there.
 * parameterChanged then repaints and tells accessibility clients. Hover state is a zone number
 * from zoneAt, whose meaning depends on the style and which both the mouse handlers and the
 * painting use.
 */
#include "ui/controls/ChoiceStrip.h"

#include "ui/design/DrawingHelpers.h"

namespace cindral::ui
{

namespace
{
    constexpr float kWellHeight = 36.0f;
    constexpr float kSegmentMinControlWidth = 56.0f;
    // Used by both zoneAt and paintStepper, so the clickable zone ends where the drawn arrow's
    // area does.
    constexpr float kStepperArrowEdge = 26.0f;
    constexpr float kStepperArrowInset = 8.0f;
    constexpr float kDropdownInsetRatio = 0.12f;
    constexpr float kDropdownMaxInset = 12.0f;
    constexpr float kChevronWidth = 18.0f;
    constexpr float kChevronRoom = 22.0f;

    // Unscoped so that the values convert to the plain int that zoneAt returns and hoverZone
    // holds.
    enum StepperZone
    {
        previousZone = 0,
        valueZone = 1,
        nextZone = 2
    };

    // An index outside the table gives an empty list, and so does a parameter whose list number is
    // not 1 to 7; the strip then shows an empty well and ignores input.
    juce::StringArray choicesFor (int parameterIndex)
    {
        if (! juce::isPositiveAndBelow (parameterIndex, kNumParameters))
            return {};

        return getChoiceList (kParamSpecs[(size_t) parameterIndex].choiceList);
    }

    void drawChevron (juce::Graphics& g, juce::Point<float> centre)
    {
        juce::Path chevron;
        chevron.startNewSubPath (centre.x - 4.0f, centre.y - 2.5f);
        chevron.lineTo (centre.x, centre.y + 2.5f);
        chevron.lineTo (centre.x + 4.0f, centre.y - 2.5f);
        g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

//==============================================================================
class StripAccessibility : public juce::AccessibilityHandler
{
public:
    // actionsFor runs before the strip member is set, which is why it is static and takes the
    // strip as an argument.
    explicit StripAccessibility (ChoiceStrip& stripToUse)
        : juce::AccessibilityHandler (stripToUse, juce::AccessibilityRole::comboBox, actionsFor (stripToUse),
                                      { std::make_unique<Choice> (stripToUse) }),
          strip (stripToUse)
    {
    }

    juce::String getTitle() const override
    {
        // A strip built on a setting has no table entry to take a name from, so the setting brings
        // its own.
        return strip.parameter != nullptr ? parameterName (strip.parameterIndex) : strip.setting.name;
    }
    juce::String getHelp() const override { return strip.getTooltip(); }

private:
    /** The chosen item as the strip shows it; a choice text sets the item it names. */
    class Choice : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit Choice (ChoiceStrip& stripToUse) : strip (stripToUse) {}

        bool isReadOnly() const override { return strip.choices.isEmpty(); }

        juce::String getCurrentValueAsString() const override
        {
            return strip.choices.isEmpty() ? juce::String() : strip.currentText();
        }

        void setValueAsString (const juce::String& newValue) override
        {
            // Compared without regard to case against the full choice texts, not the short labels;
            // text that matches no item leaves the value alone.
            const auto index = strip.choices.indexOf (newValue.trim(), true);
            if (index >= 0)
                strip.setIndex (index);
        }

    private:
        ChoiceStrip& strip;
    };

    // A drop-down opens its menu; a row or a stepper has none and steps to the next item.
    static juce::AccessibilityActions actionsFor (ChoiceStrip& strip)
    {
        if (strip.style == ChoiceStrip::Style::Dropdown)
            return juce::AccessibilityActions()
                .addAction (juce::AccessibilityActionType::press, [&strip] { strip.showDropdown(); })
                .addAction (juce::AccessibilityActionType::showMenu, [&strip] { strip.showDropdown(); });

        // setIndex wraps, so pressing on the last item goes back to the first and a press alone
        // can reach every item.
        return juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                       [&strip] { strip.setIndex (strip.getIndex() + 1); });
    }

    ChoiceStrip& strip;
};

//==============================================================================
ChoiceStrip::ChoiceStrip (UIContext& contextToUse, int index, Style stripStyle)
    : AnimatedComponent (contextToUse.animations),
      context (contextToUse),
      parameterIndex (index),
      style (stripStyle),
      parameter (findParameter (contextToUse, index)),
      choices (choicesFor (index))
{
    // The callback runs for changes from elsewhere too, such as host automation, so the strip
    // repaints without polling.
    setWantsKeyboardFocus (true);
    attachment = attachToParameter (parameter, [this] (float) { parameterChanged(); });
}

// The choices are copied from the setting member, not from settingToUse, which has been moved from
// by then. No attachment is made, so setIndex has to report changes itself.
ChoiceStrip::ChoiceStrip (UIContext& contextToUse, Setting settingToUse, Style stripStyle)
    : AnimatedComponent (contextToUse.animations),
      context (contextToUse),
      parameterIndex (-1),
      style (stripStyle),
      parameter (nullptr),
      setting (std::move (settingToUse)),
      choices (setting.choices)
{
    setWantsKeyboardFocus (true);
}

ChoiceStrip::~ChoiceStrip()
{
    // Goes first because its callback captures this and must not run while the rest is being torn
    // down.
    attachment.reset();

    // JUCE 7 leaves a menu open when the component it hangs from goes away; this one draws with
    // the strip's look, which goes with the strip.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void ChoiceStrip::parameterChanged()
{
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

// Stays within the list whatever the source answers: with three choices, a setting that returns 5
// reads as 2. Without a source or choices it is 0.
int ChoiceStrip::getIndex() const
{
    if (setting.get != nullptr && ! choices.isEmpty())
        return juce::jlimit (0, numChoices() - 1, setting.get());

    if (parameter == nullptr || choices.isEmpty())
        return 0;

    // getValue is normalised, so it goes back through the range: with a range of 0 to 3, 0.667
    // becomes about 2.0 and rounds to 2.
    const auto plain = parameter->getNormalisableRange().convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
    return juce::jlimit (0, numChoices() - 1, juce::roundToInt (plain));
}

// Accepts an index past either end and wraps it, so callers can pass getIndex() plus or minus one
// unchecked. The empty check has to come first, as the remainder divides by the number of choices.
void ChoiceStrip::setIndex (int index)
{
    if (choices.isEmpty())
        return;

    const auto n = numChoices();
    if (setting.set != nullptr)
    {
        // C++ keeps the sign in a remainder, hence the added n: with four choices, -1 gives (4 -
        // 1) % 4 = 3, and 4 gives 0.
        setting.set ((n + index % n) % n);
        parameterChanged();
        return;
    }

    if (parameter == nullptr || attachment == nullptr)
        return;

    // Begun before the value changes, so that the change falls into the new transaction.
    context.beginUndoTransaction (parameterIndex);
    // The attachment takes the plain value, which for a choice is the index itself, and wraps it
    // in a begin and end of gesture for the host.
    attachment->setValueAsCompleteGesture ((float) ((n + index % n) % n));
}

void ChoiceStrip::showDropdown()
{
    if (choices.isEmpty() || ! enabled)
        return;

    juce::PopupMenu menu;
    const auto current = getIndex();

    for (int i = 0; i < numChoices(); ++i)
    {
        const auto item = itemText != nullptr ? itemText (i) : choices[i];
        // Item ids start at 1 because JUCE returns 0 for a menu closed without a choice; the
        // callback subtracts the 1 again.
        menu.addItem (i + 1, item.toUpperCase(), true, i == current);
    }

    // The product's menu, as the preset bar's, not the framework's.
    menu.setLookAndFeel (&menuLook);
    menuOpen = true;
    // The call returns at once and the result comes later, when the strip may be gone, so the
    // callback holds a SafePointer and checks it. It clears menuOpen even when nothing was chosen,
    // since the destructor relies on that flag.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                        [strip = juce::Component::SafePointer<ChoiceStrip> (this)] (int result)
                        {
                            if (strip == nullptr)
                                return;
                            strip->menuOpen = false;
                            if (result > 0)
                                strip->setIndex (result - 1);
                        });
}

//==============================================================================
bool ChoiceStrip::animate (double elapsedSeconds)
{
    return focus.advance (elapsedSeconds);
}

void ChoiceStrip::focusGained (FocusChangeType)
{
    focus.animateTo (1.0f, tokens().motion.focus);
}

void ChoiceStrip::focusLost (FocusChangeType)
{
    focus.animateTo (0.0f, tokens().motion.focus);
}

// The number is a choice index for segments, a StepperZone for a stepper and 0 anywhere on a
// drop-down; -1 means no zone.
int ChoiceStrip::zoneAt (float x) const
{
    switch (style)
    {
        case Style::Segmented:
            if (choices.isEmpty() || getWidth() <= 0)
                return -1;
            // With four choices in 200 pixels a segment is 50 wide, so x = 130 gives 2. The clamp
            // keeps x = 200, which works out as 4, on the last segment.
            return juce::jlimit (0, numChoices() - 1, (int) (x / ((float) getWidth() / (float) numChoices())));

        case Style::Stepper:
            if (x < kStepperArrowEdge)
                return previousZone;
            return x > (float) getWidth() - kStepperArrowEdge ? nextZone : valueZone;

        case Style::Dropdown:
            return 0;
    }

    return -1;
}

void ChoiceStrip::updateHoverZone (float x)
{
    // Mouse moves come far more often than zone changes, so the strip repaints only when the zone
    // differs.
    const auto zone = zoneAt (x);
    if (zone == hoverZone)
        return;

    hoverZone = zone;
    repaint();
}

void ChoiceStrip::mouseMove (const juce::MouseEvent& e)
{
    updateHoverZone (e.position.x);
}

void ChoiceStrip::mouseExit (const juce::MouseEvent&)
{
    hoverZone = -1;
    repaint();
}

void ChoiceStrip::mouseDown (const juce::MouseEvent& e)
{
    // When no host menu is shown, a right click carries on as an ordinary press.
    if (e.mods.isPopupMenu() && showHostMenuForParameter (parameter))
        return;

    // A press can arrive without a move before it (touch), so the zone comes from the press.
    updateHoverZone (e.position.x);

    switch (style)
    {
        case Style::Dropdown:
            showDropdown();
            break;

        case Style::Segmented:
            // For this style the zone is the choice index, so it can be set directly.
            setIndex (hoverZone);
            break;

        case Style::Stepper:
            // A press on the value between the arrows changes nothing.
            if (hoverZone == previousZone)
                setIndex (getIndex() - 1);
            else if (hoverZone == nextZone)
                setIndex (getIndex() + 1);
            break;
    }
}

void ChoiceStrip::mouseDoubleClick (const juce::MouseEvent&)
{
    // The default is stored normalised and must be converted to a plain index first. A setting has
    // no default, so a double click on one does nothing more.
    if (parameter != nullptr)
        setIndex (juce::roundToInt (parameter->convertFrom0to1 (parameter->getDefaultValue())));
}

void ChoiceStrip::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (choices.isEmpty())
        return;

    // Trackpads send small fractions, which add up here until they make a whole step: three moves
    // of 0.4 give 1.2, so one step is taken and 0.2 is kept. The cast cuts towards zero, so
    // scrolling the other way behaves alike.
    wheelAccumulator += wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    const auto steps = (int) wheelAccumulator;
    if (steps == 0)
        return;

    wheelAccumulator -= (float) steps;
    // Clamped before setIndex can wrap it, so the wheel stops at the first and last items where
    // the arrow keys go round.
    setIndex (juce::jlimit (0, numChoices() - 1, getIndex() + steps));
}

bool ChoiceStrip::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Returning false leaves the key to parent components, so shortcuts with these modifiers still
    // work while the strip has focus.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::leftKey)
        setIndex (getIndex() - 1);
    else if (key.getKeyCode() == juce::KeyPress::rightKey)
        setIndex (getIndex() + 1);
    else
        return false;

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ChoiceStrip::createAccessibilityHandler()
{
    return std::make_unique<StripAccessibility> (*this);
}

//==============================================================================
juce::String ChoiceStrip::segmentText (int index) const
{
    // The short labels may be missing or fewer than the choices; the rest use their full text.
    return index < shortLabels.size() ? shortLabels[index] : choices[index];
}

juce::String ChoiceStrip::currentText() const
{
    return displayText != nullptr ? displayText() : choices[getIndex()];
}

void ChoiceStrip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The well is at most 36 high and centred, while the mouse zones look only at x and so cover
    // the strip's full height.
    const auto well = bounds.withSizeKeepingCentre (bounds.getWidth(), juce::jmin (kWellHeight, bounds.getHeight()));
    drawWell (g, well, tokens().radius.button);

    // Also keeps paintSegments from dividing by zero choices.
    if (choices.isEmpty())
        return;

    switch (style)
    {
        case Style::Segmented: paintSegments (g, well); break;
        case Style::Stepper:   paintStepper (g, well); break;
        case Style::Dropdown:  paintDropdown (g, well); break;
    }

    // The editor's focus mark, as the buttons wear it.
    if (focus.current > 0.0f)
        drawHotFrame (g, well, focus.current);
}

void ChoiceStrip::paintSegments (juce::Graphics& g, juce::Rectangle<float> well)
{
    const auto& colours = tokens().colours;
    const auto segmentWidth = well.getWidth() / (float) numChoices();
    // Four choices in 200 pixels leave 50 each, under the limit of 56, and take the smaller style;
    // three leave about 67 and keep the normal one.
    const auto textStyle = segmentWidth < kSegmentMinControlWidth ? TypeStyle::Micro : TypeStyle::Control;
    const auto current = getIndex();

    for (int i = 0; i < numChoices(); ++i)
    {
        const auto segment = well.withX (well.getX() + segmentWidth * (float) i).withWidth (segmentWidth);

        if (i == current)
        {
            // Two less than the well's radius because the fill sits 2 pixels inside it; the share
            // of the width keeps narrow segments from turning into pills.
            const auto corner = juce::jmin (0.35f * segmentWidth, tokens().radius.button - 2.0f);
            g.setColour (colours.ember500.withMultipliedAlpha (0.12f));
            g.fillRoundedRectangle (segment.reduced (2.0f), corner);
            g.setColour (colours.ember500.withMultipliedAlpha (0.45f));
            g.drawRoundedRectangle (segment.reduced (2.5f), corner, 1.0f);
            g.setColour (colours.ember400);
        }
        else
        {
            g.setColour (i == hoverZone ? colours.textPrimary : colours.textSecondary);
        }

        drawLabel (g, segmentText (i), segment, textStyle, juce::Justification::centred);
    }
}

void ChoiceStrip::paintStepper (juce::Graphics& g, juce::Rectangle<float> well)
{
    const auto& colours = tokens().colours;
    const auto arrowWidth = kStepperArrowEdge - kStepperArrowInset;
    // The left arrow spans 8 to 26 and the right one mirrors it, which leaves the value everything
    // between the two edges.
    const auto previous = well.withX (kStepperArrowInset).withWidth (arrowWidth);
    const auto next = well.withX (well.getRight() - kStepperArrowEdge).withWidth (arrowWidth);

    g.setColour (hoverZone == previousZone ? colours.textPrimary : colours.textTertiary);
    drawLabel (g, "<", previous, TypeStyle::Control, juce::Justification::centred);
    g.setColour (hoverZone == nextZone ? colours.textPrimary : colours.textTertiary);
    drawLabel (g, ">", next, TypeStyle::Control, juce::Justification::centred);

    g.setColour (colours.textPrimary);
    drawLabel (g, currentText(), well.withLeft (kStepperArrowEdge).withRight (well.getRight() - kStepperArrowEdge),
               TypeStyle::Value, juce::Justification::centred);
}

void ChoiceStrip::paintDropdown (juce::Graphics& g, juce::Rectangle<float> well)
{
    const auto& colours = tokens().colours;
    const auto inset = juce::jmin (kDropdownInsetRatio * well.getWidth(), kDropdownMaxInset);
    auto field = well.reduced (inset, 0.0f);
    // Falls back to the short label, where the stepper's currentText uses the full choice text.
    const auto text = displayText != nullptr ? displayText() : segmentText (getIndex());

    g.setColour (colours.textPrimary);

    // In a strip 80 wide the inset is 9.6 and the field 60.8, so text up to 38.8 wide keeps the
    // chevron. Longer text gives it up and is drawn in the smaller style across the whole field.
    if (field.getWidth() < labelWidth (text, TypeStyle::Value) + kChevronRoom)
    {
        drawLabel (g, text, field, TypeStyle::Micro, juce::Justification::centred);
        return;
    }

    // Takes 18 of the 22 pixels reserved above, which leaves at least 4 between text and chevron.
    // The field shrinks here, so the text centres in what remains.
    const auto chevronArea = field.removeFromRight (kChevronWidth);
    drawLabel (g, text, field, TypeStyle::Value, juce::Justification::centred);

    // The whole drop-down is zone 0, so any zone but -1 means the mouse is over it.
    g.setColour (hoverZone >= 0 ? colours.ember400 : colours.textTertiary);
    drawChevron (g, chevronArea.getCentre());
}

} // namespace cindral::ui
