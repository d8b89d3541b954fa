/*
 * Turns mouse, wheel, key and accessibility input into edits of one parameter and paints the knob
 * that shows it. User edits pass through setNormalised to the attachment and do not touch the
 * picture themselves. The attachment's callback, parameterChanged, then refreshes the value text,
 * the animated value, the value bubble and the accessibility client, so host automation and undo
 * take the same way back. Painting reads the tweens that animate advances, so the arc and pointer
 * may trail the parameter for a moment. A drag spans mouseDown, mouseDrag and mouseUp, and the
 * dragging flag ties them to one open host gesture.
 */
#include "ui/controls/CindralKnob.h"

#include "ui/controls/ValueBubble.h"
#include "ui/controls/ValueFormat.h"
#include "ui/design/DrawingHelpers.h"

#include <algorithm>
#include <cmath>

namespace cindral::ui
{

namespace
{
    constexpr float kFullRangeDragPixels = 220.0f;
    constexpr float kFineDragPixels = 900.0f;
    constexpr float kWheelStep = 0.25f;
    constexpr float kTiltPerPixel = 0.08f;
    constexpr float kMaxTilt = 3.0f;

    constexpr float kLabelAreaHeight = 34.0f;
    constexpr float kLabelGap = 2.0f;
    constexpr float kValueStripMinHeight = 14.0f;
    constexpr float kValueStripMaxHeight = 16.0f;
    constexpr float kLabelMinHeight = 12.0f;

    // The paint methods measure in units of 1/96 of the face width, so the drawing scales with the
    // knob: on a 48 px face one unit is half a pixel.
    constexpr float kDesignUnits = 96.0f;
    constexpr float kSweepDegrees = 132.0f;
    constexpr float kDimmedOpacityLoss = 0.55f;
    constexpr float kHighlightFromDegrees = 205.0f;
    constexpr float kHighlightToDegrees = 320.0f;
    constexpr float kNoArcThreshold = 0.0005f;
    // 48 ticks at 7.5 degrees each close the full circle. Ticks 25 to 43, both included, cover
    // 187.5 to 322.5 degrees, roughly the side that strokeHighlightArc lights.
    constexpr int kGripTicks = 48;
    constexpr int kFirstLitGripTick = 25;
    constexpr int kLastLitGripTick = 43;

    // Maps 0..1 to radians measured clockwise from twelve o'clock, as JUCE's arc and circumference
    // functions expect. 0 gives -132 degrees, 0.5 points straight up and 1 gives +132, which
    // leaves a gap of 96 degrees at the bottom.
    float angleFor (float normalised) noexcept
    {
        return juce::degreesToRadians (-kSweepDegrees + 2.0f * kSweepDegrees * normalised);
    }

    juce::Rectangle<float> disc (juce::Point<float> centre, float diameter) noexcept
    {
        return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    }

    juce::Path arc (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
    {
        juce::Path path;
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        return path;
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle,
                    float width, bool roundedEnds = false)
    {
        g.strokePath (arc (centre, radius, fromAngle, toAngle),
                      juce::PathStrokeType (width, juce::PathStrokeType::curved,
                                            roundedEnds ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt));
    }

    // The arc runs clockwise from just past the bottom, over the left side, to the upper left, so
    // each part drawn with it appears lit from the same direction.
    void strokeHighlightArc (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        strokeArc (g, centre, radius, juce::degreesToRadians (kHighlightFromDegrees),
                   juce::degreesToRadians (kHighlightToDegrees), 1.0f);
    }

    void fillDisc (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.fillEllipse (disc (centre, diameter));
    }

    // A stroke straddles its outline, so the ellipse is pulled in by half the line width to keep
    // the 1 px line within the given diameter.
    void strokeDisc (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.drawEllipse (disc (centre, diameter).reduced (0.5f), 1.0f);
    }

    float clamp01 (float value) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, value);
    }
}

//==============================================================================
class KnobAccessibility : public juce::AccessibilityHandler
{
public:
    // The value interface is handed to the base class, which owns it. Both objects hold a plain
    // reference to the knob and read its private state as a friend, so neither may outlive it.
    explicit KnobAccessibility (CindralKnob& knobToUse)
        : juce::AccessibilityHandler (knobToUse, juce::AccessibilityRole::slider,
                                      juce::AccessibilityActions(),
                                      { std::make_unique<Value> (knobToUse) }),
          knob (knobToUse)
    {
    }

    // Knobs placed under a painted caption carry no label of their own; they go by their
    // parameter's name.
    juce::String getTitle() const override
    {
        return knob.label.isNotEmpty() ? knob.label : parameterName (knob.parameterIndex);
    }

    juce::String getHelp() const override { return knob.getTooltip(); }

private:
    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (CindralKnob& knobToUse) : knob (knobToUse) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return knob.normalisedValue(); }

        // Assistive technology hears the same formatted text that the label area shows, while the
        // number beside it stays normalised.
        juce::String getCurrentValueAsString() const override
        {
            return knob.parameter != nullptr ? formatParameterValue (knob.parameterIndex, *knob.parameter)
                                             : juce::String();
        }

        // Takes a normalised value, matching getRange. editAsOneStep drops it when the knob is not
        // editable.
        void setValue (double newValue) override
        {
            knob.editAsOneStep ((float) newValue);
        }

        void setValueAsString (const juce::String& newValue) override
        {
            // getValueForText already returns a normalised value, so the parsed text needs no
            // further conversion.
            if (knob.parameter != nullptr)
                knob.editAsOneStep (knob.parameter->getValueForText (newValue));
        }

        AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

    private:
        CindralKnob& knob;
    };

    CindralKnob& knob;
};

//==============================================================================
CindralKnob::CindralKnob (UIContext& contextToUse, int index, Size knobSize)
    : AnimatedComponent (contextToUse.animations),
      context (contextToUse),
      parameterIndex (index),
      size (knobSize),
      parameter (findParameter (contextToUse, index))
{
    setWantsKeyboardFocus (true);

    // An index outside the table leaves the label empty, and the accessibility title then falls
    // back to parameterName.
    if (juce::isPositiveAndBelow (parameterIndex, kNumParameters))
        label = juce::String (kParamSpecs[(size_t) parameterIndex].name).toUpperCase();

    attachment = attachToParameter (parameter, [this] (float plainValue) { parameterChanged (plainValue); });
    // Starts the displayed value at the parameter's present position, so a new knob does not sweep
    // up from zero.
    value.jumpTo (normalisedValue());
}

CindralKnob::~CindralKnob()
{
    // The bubble is shown with a reference to this knob, so it has to be taken down while the knob
    // still exists.
    if (context.valueBubble != nullptr)
        context.valueBubble->hide (*this);

    // Closed in the middle of a drag: the host must not keep the parameter touched.
    if (dragging)
        attachment->endGesture();
    // Must come after endGesture, which is called through the attachment. From here on no
    // parameter callback can reach the knob.
    attachment.reset();
}

void CindralKnob::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    // dim is 0 for an active knob and 1 for a fully dimmed one; paint turns it into opacity.
    dim.animateTo (active ? 0.0f : 1.0f, tokens().motion.settle);
    // Clickability depends on both active and interactiveWhenInactive, so each of the two setters
    // recomputes it.
    updateClickability();
}

void CindralKnob::setInteractiveWhenInactive (bool shouldStayInteractive)
{
    interactiveWhenInactive = shouldStayInteractive;
    updateClickability();
}

void CindralKnob::setBipolar (bool shouldBeBipolar)
{
    if (bipolar == shouldBeBipolar)
        return;

    bipolar = shouldBeBipolar;
    repaint();
}

// With a label area the face sits at the top and leaves 34 px below it; without one it is centred
// vertically. A component of 96 by 130 px thus gets a 96 px face at y = 0. Bounds too small for a
// face give side 0, and the inset is limited to half the side, so the rectangle never turns
// negative.
juce::Rectangle<float> CindralKnob::knobFace() const
{
    const auto bounds = getLocalBounds().toFloat();
    const auto side = juce::jmax (0.0f, showsLabelArea ? juce::jmin (bounds.getWidth(), bounds.getHeight() - kLabelAreaHeight)
                                                       : juce::jmin (bounds.getWidth(), bounds.getHeight()));
    const auto y = showsLabelArea ? 0.0f : (bounds.getHeight() - side) * 0.5f;
    const auto face = juce::Rectangle<float> ((bounds.getWidth() - side) * 0.5f, y, side, side);
    const auto inset = juce::jlimit (0.0f, side * 0.5f, ringInset);
    return face.reduced (inset);
}

//==============================================================================
bool CindralKnob::isEditable() const noexcept
{
    // mouseDown relies on this check when it uses the attachment without testing it, and dragging
    // is set only after it has passed. The drag handlers and the destructor can therefore use the
    // attachment whenever dragging is true.
    return parameter != nullptr && attachment != nullptr && (active || interactiveWhenInactive);
}

float CindralKnob::normalisedValue() const
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

// The last argument says whether the edit belongs to a gesture that mouseDown has already opened.
// This method does not ask whether the knob is active, so a drag in progress carries on if the
// knob is deactivated meanwhile.
void CindralKnob::setNormalised (float normalised, Gesture gesture)
{
    if (parameter != nullptr && attachment != nullptr)
        setNormalisedThroughAttachment (*parameter, *attachment, normalised, gesture == Gesture::PartOfDrag);
}

// Its own undo step, so that undoing it never also undoes the edit of another control before it.
void CindralKnob::editAsOneStep (float normalised)
{
    if (! isEditable())
        return;

    // Has to come before the change, or the edit would join whichever undo step is still open.
    context.beginUndoTransaction (parameterIndex);
    const auto before = normalisedValue();
    setNormalised (normalised, Gesture::Complete);

    // Compares the value read back from the parameter, not the requested one: a discrete parameter
    // may round the request to where it already was, and then no user change is reported.
    if (normalisedValue() != before && onUserChange != nullptr)
        onUserChange();
}

// Runs for changes from the host as well as from this knob. The plain value passed in is ignored
// because display and animation work on the normalised one. The text must be rebuilt first, as the
// bubble and the next paint both use it.
void CindralKnob::parameterChanged (float)
{
    valueText = formatParameterValue (parameterIndex, *parameter);
    value.animateTo (normalisedValue(), tokens().motion.instant, easeOutQuad);
    repaint();

    if (context.valueBubble != nullptr)
        context.valueBubble->update (*this, valueText);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void CindralKnob::updateClickability()
{
    // The second argument is for child components. With both flags off, clicks fall through to
    // whatever lies behind the knob.
    setInterceptsMouseClicks (active || interactiveWhenInactive, false);
}

// Moves the light spot on the cap towards the pointer, at 0.08 px for each pixel from the face's
// centre. The limit of 3 px is reached 37.5 px away, and each axis is limited separately.
void CindralKnob::updateTilt (juce::Point<float> pointer)
{
    const auto offset = (pointer - knobFace().getCentre()) * kTiltPerPixel;
    tilt = { juce::jlimit (-kMaxTilt, kMaxTilt, offset.x), juce::jlimit (-kMaxTilt, kMaxTilt, offset.y) };
}

//==============================================================================
bool CindralKnob::animate (double elapsedSeconds)
{
    // The |= operator does not short-circuit, so each tween advances on every tick. Joining the
    // calls with || would stall the later tweens while an earlier one is still moving.
    auto changed = hover.advance (elapsedSeconds);
    changed |= press.advance (elapsedSeconds);
    changed |= focus.advance (elapsedSeconds);
    changed |= dim.advance (elapsedSeconds);
    changed |= value.advance (elapsedSeconds);
    return changed;
}

void CindralKnob::mouseEnter (const juce::MouseEvent&)
{
    if (active || interactiveWhenInactive)
    {
        hover.animateTo (1.0f, tokens().motion.hover);
        showValue();
    }
}

void CindralKnob::mouseExit (const juce::MouseEvent&)
{
    hover.animateTo (0.0f, tokens().motion.hover);
    tilt = {};
    hideValueUnlessHeld();
}

void CindralKnob::showValue()
{
    if (context.valueBubble != nullptr)
        context.valueBubble->show (*this, valueText);
}

// A drag keeps showing the value after the mouse leaves the knob, until the button is let go.
void CindralKnob::hideValueUnlessHeld()
{
    // mouseUp clears dragging before it calls this, otherwise the bubble would stay up after a
    // drag that ended outside the knob.
    if (context.valueBubble != nullptr && ! dragging && ! isMouseOver())
        context.valueBubble->hide (*this);
}

void CindralKnob::mouseDown (const juce::MouseEvent& e)
{
    if (! isEditable())
        return;

    // Returns before dragging is set, so the mouseDrag and mouseUp that follow a popup click do
    // nothing.
    if (e.mods.isPopupMenu())
    {
        showHostMenuForParameter (parameter);
        return;
    }

    // The undo step is opened once here and not in mouseDrag, so the whole drag is undone
    // together.
    context.beginUndoTransaction (parameterIndex);
    dragging = true;
    dragStartValue = normalisedValue();
    // Already in the desktop's logical coordinates, the ones setScreenPosition takes back.
    dragStartPoint = e.source.getScreenPosition();
    press.animateTo (1.0f, tokens().motion.press);
    // Lets the drag continue past the edge of the screen, which a range of 900 px with Shift can
    // need.
    e.source.enableUnboundedMouseMovement (true);
    attachment->beginGesture();
    showValue();
}

void CindralKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Works from the value at the start of the drag rather than adding up small moves, so rounding
    // in the parameter does not build up. Upward distance is negative and therefore raises the
    // value: from 0.5, moving up 55 px gives 0.75, or about 0.56 with Shift held.
    const auto pixelsForFullRange = e.mods.isShiftDown() ? kFineDragPixels : kFullRangeDragPixels;
    const auto normalised = clamp01 (dragStartValue - (float) e.getDistanceFromDragStartY() / pixelsForFullRange);
    setNormalised (normalised, Gesture::PartOfDrag);

    if (normalised != dragStartValue && onUserChange != nullptr)
        onUserChange();

    updateTilt (e.position);
}

// Checks only dragging, not isEditable, because a gesture that was begun must be ended even if the
// knob became inactive during the drag.
void CindralKnob::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    dragging = false;
    press.animateTo (0.0f, tokens().motion.press);
    tilt = {};
    // The event's source is const and setScreenPosition is not. The copy is a light handle to the
    // same mouse. Unbounded movement is switched off first, then the pointer returns to where the
    // drag began.
    auto source = e.source;
    source.enableUnboundedMouseMovement (false);
    source.setScreenPosition (dragStartPoint);
    attachment->endGesture();
    hideValueUnlessHeld();
}

void CindralKnob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! isEditable())
        return;

    context.beginUndoTransaction (parameterIndex);
    // getDefaultValue is normalised in JUCE, so it can be passed on as it is.
    setNormalised (parameter->getDefaultValue(), Gesture::Complete);

    if (onUserChange != nullptr)
        onUserChange();
}

void CindralKnob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A wheel delta of 0.2 moves the value by 0.05 of the range. Each wheel event becomes its own
    // undo step.
    editAsOneStep (normalisedValue() + wheel.deltaY * kWheelStep);
}

bool CindralKnob::keyPressed (const juce::KeyPress& key)
{
    // Returning false for other keys, or while the knob is not editable, lets the key travel on to
    // a parent component.
    const auto step = arrowKeyStep (key);
    if (! isEditable() || ! step.has_value())
        return false;

    editAsOneStep (normalisedValue() + atLeastOneChoice (*step));
    return true;
}

float CindralKnob::atLeastOneChoice (float step) const
{
    // A key press on a knob over a few choices would otherwise round back to where it was.
    if (parameter == nullptr || ! parameter->isDiscrete() || parameter->getNumSteps() < 2)
        return step;

    // With five choices the neighbours are 0.25 apart, so a step of -0.01 becomes -0.25, while a
    // larger step is kept. copysign restores the direction that abs removed. The test for at least
    // two steps above keeps this division from having a zero divisor.
    const auto oneChoice = 1.0f / (float) (parameter->getNumSteps() - 1);
    return std::copysign (std::max (std::abs (step), oneChoice), step);
}

void CindralKnob::focusGained (FocusChangeType)
{
    focus.animateTo (1.0f, tokens().motion.focus);
}

void CindralKnob::focusLost (FocusChangeType)
{
    focus.animateTo (0.0f, tokens().motion.focus);
}

std::unique_ptr<juce::AccessibilityHandler> CindralKnob::createAccessibilityHandler()
{
    return std::make_unique<KnobAccessibility> (*this);
}

//==============================================================================
void CindralKnob::paint (juce::Graphics& g)
{
    const auto face = knobFace();
    const auto unit = face.getWidth() / kDesignUnits;
    // Decided once, so that beginning and ending the layer stay paired. The layer fades the
    // finished drawing as a whole; fading each part would let lower parts show through. Full
    // dimming leaves an opacity of 0.45.
    const auto dimmed = dim.current > 0.0f;

    if (dimmed)
        g.beginTransparencyLayer (1.0f - kDimmedOpacityLoss * dim.current);

    paintBezel (g, face, unit);
    paintArcs (g, face, unit);
    paintCap (g, face, unit);
    paintFocus (g, face, unit);

    if (showsLabelArea)
        paintLabelArea (g, face);

    if (dimmed)
        g.endTransparencyLayer();
}

void CindralKnob::paintBezel (juce::Graphics& g, juce::Rectangle<float> face, float unit) const
{
    const auto& colours = tokens().colours;
    const auto centre = face.getPosition() + juce::Point<float> (48.0f, 48.0f) * unit;

    g.setColour (juce::Colours::black.withAlpha (0.62f));
    fillDisc (g, centre.translated (0.0f, unit), 88.0f * unit);

    // The light sits 5 units above the centre and the radial gradient reaches the lower rim, 48
    // units away. The stop at 0.72 repeats the inner colour, so darkening starts only in the outer
    // part.
    const auto lightCentre = face.getPosition() + juce::Point<float> (48.0f, 43.0f) * unit;
    juce::ColourGradient bezel (colours.controlWell, lightCentre,
                                colours.canvas, { lightCentre.x, centre.y + 43.0f * unit }, true);
    bezel.addColour (0.72, colours.controlWell);
    g.setGradientFill (bezel);
    fillDisc (g, centre, 86.0f * unit);

    g.setColour (juce::Colours::black.withAlpha (0.68f));
    strokeDisc (g, centre, 86.0f * unit);

    g.setColour (colours.bakeliteLift.withAlpha (0.22f));
    strokeHighlightArc (g, centre, 43.0f * unit - 0.5f);
}

void CindralKnob::paintArcs (juce::Graphics& g, juce::Rectangle<float> face, float unit) const
{
    const auto& colours = tokens().colours;
    const auto centre = face.getCentre();
    const auto radius = 44.0f * unit;
    const auto width = juce::jmax (3.0f * unit, 1.0f);
    const auto start = angleFor (0.0f);
    const auto end = angleFor (1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    strokeArc (g, centre.translated (0.0f, unit), radius, start, end, width, true);
    g.setColour (colours.bakeliteDeep);
    strokeArc (g, centre, radius, start, end, width, true);

    // A bipolar knob at 0.25 draws its arc from straight up back to -66 degrees. Within the
    // threshold of the origin both the arc and its end dot are left out, because rounded ends
    // would otherwise leave a blob there.
    const auto origin = bipolar ? 0.5f : 0.0f;
    const auto shown = clamp01 (value.current);
    if (std::abs (shown - origin) <= kNoArcThreshold)
        return;

    const auto emphasis = juce::jmax (hover.current, press.current);
    g.setColour (active ? colours.ember500.withAlpha (0.92f + 0.08f * emphasis) : colours.disabled);
    strokeArc (g, centre, radius, angleFor (origin), angleFor (shown), width, true);

    g.setColour (active ? colours.ember300 : colours.disabled);
    fillDisc (g, centre.getPointOnCircumference (radius, angleFor (shown)), 4.0f * unit);
}

void CindralKnob::paintCap (juce::Graphics& g, juce::Rectangle<float> face, float unit) const
{
    const auto& colours = tokens().colours;
    const auto a = hover.current;
    const auto p = press.current;
    // Hovering lifts the cap by one unit and pressing pushes it down by two, so a pressed knob
    // under the pointer rests one unit below its neutral place. Shadow, ticks, medallion and
    // pointer all follow this centre.
    const auto centre = face.getCentre().translated (0.0f, (2.0f * p - a) * unit);
    const auto capDiameter = 76.0f * unit;
    const auto cap = disc (centre, capDiameter);

    g.setColour (juce::Colours::black.withAlpha (p > 0.5f ? 0.72f : 0.62f));
    fillDisc (g, centre.translated (0.0f, 1.5f * unit), capDiameter);

    const auto capTone = colours.steel.brighter (0.2f);
    juce::ColourGradient body (capTone, cap.getTopLeft(), colours.bakeliteDeep, cap.getBottomRight(), false);
    body.addColour (0.24, colours.bakeliteLift.withMultipliedBrightness (0.72f + 0.08f * a));
    body.addColour (0.63, colours.bakeliteBase);
    g.setGradientFill (body);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::black.withAlpha (0.86f));
    strokeDisc (g, centre, capDiameter);

    const auto tickWidth = juce::jmax (0.85f * unit, 0.65f);
    for (int tick = 0; tick < kGripTicks; ++tick)
    {
        const auto angle = juce::degreesToRadians (7.5f * (float) tick);
        const auto lit = tick >= kFirstLitGripTick && tick <= kLastLitGripTick;
        g.setColour (lit ? colours.edgeTop.withAlpha (0.24f) : juce::Colours::black.withAlpha (0.42f));
        g.drawLine ({ centre.getPointOnCircumference (34.3f * unit, angle),
                      centre.getPointOnCircumference (37.1f * unit, angle) }, tickWidth);
    }

    g.setColour (juce::Colours::black.withAlpha (0.84f));
    fillDisc (g, centre, 64.0f * unit);
    g.setColour (colours.bakeliteBase.darker (0.3f));
    fillDisc (g, centre, 62.0f * unit);

    const auto medallion = disc (centre, 56.0f * unit);
    // tilt is in pixels, not design units, so it shifts the light equally far on a small and a
    // large knob.
    const auto light = medallion.getRelativePoint (0.3f, 0.22f) + tilt;
    juce::ColourGradient shine (colours.graphite700.brighter (0.05f + 0.06f * a), light,
                                colours.graphite900, light.translated (0.0f, medallion.getHeight()), true);
    shine.addColour (0.52, colours.bakeliteBase);
    g.setGradientFill (shine);
    g.fillEllipse (medallion);
    g.setColour (juce::Colours::black.withAlpha (0.86f));
    strokeDisc (g, centre, medallion.getWidth());
    g.setColour (colours.edgeTop.withAlpha (0.26f + 0.1f * a));
    strokeHighlightArc (g, centre, 28.0f * unit - 1.5f * unit);

    paintPointer (g, centre, unit);
}

void CindralKnob::paintPointer (juce::Graphics& g, juce::Point<float> centre, float unit) const
{
    const auto& colours = tokens().colours;
    const auto angle = angleFor (clamp01 (value.current));

    g.setColour (juce::Colours::black.withAlpha (0.68f));
    fillDisc (g, centre, 8.0f * unit);
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.2f));
    strokeDisc (g, centre, 8.0f * unit);

    const auto tip = centre.getPointOnCircumference (23.0f * unit, angle);
    g.setColour (active ? colours.ember500 : colours.disabled);
    juce::Path line;
    // The line starts 8 units from the centre, while the hub's radius is 4, which leaves a visible
    // gap between them.
    line.startNewSubPath (centre.getPointOnCircumference (8.0f * unit, angle));
    line.lineTo (tip);
    g.strokePath (line, juce::PathStrokeType (juce::jmax (3.0f * unit, 1.0f), juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));

    // Testing dragging as well keeps the tip enlarged when the pointer leaves the knob during a
    // drag and hover fades out.
    const auto tipUnits = dragging || hover.current > 0.5f ? 2.4f : 1.9f;
    g.setColour (active ? colours.ember300 : colours.disabled);
    fillDisc (g, tip, 2.0f * juce::jmax (tipUnits * unit, 1.0f));
}

void CindralKnob::paintFocus (juce::Graphics& g, juce::Rectangle<float> face, float unit) const
{
    if (focus.current <= 0.0f)
        return;

    const auto centre = face.getCentre();
    const auto radius = 46.0f * unit;
    const auto width = juce::jmax (2.0f * unit, 1.0f);

    g.setColour (tokens().colours.ember500.withAlpha (0.82f * focus.current));
    g.drawEllipse (disc (centre, 2.0f * radius), width);

    for (int quarter = 0; quarter < 4; ++quarter)
    {
        const auto angle = juce::MathConstants<float>::halfPi * (float) quarter;
        // The ring's stroke is centred on its radius, so half the width is added to start the four
        // marks at its outer edge.
        const auto inner = radius + width * 0.5f;
        g.drawLine ({ centre.getPointOnCircumference (inner, angle),
                      centre.getPointOnCircumference (inner + 6.0f * unit, angle) }, 2.0f * unit);
    }
}

void CindralKnob::paintLabelArea (juce::Graphics& g, juce::Rectangle<float> face) const
{
    const auto& colours = tokens().colours;
    // Measured from the face's bottom edge, so a ring inset leaves the text more room.
    auto below = getLocalBounds().toFloat().withTop (face.getBottom() + kLabelGap);

    if (below.getHeight() < kValueStripMinHeight)
        return;

    g.setColour (colours.textPrimary);
    // removeFromTop also shrinks the remaining area, which the label then uses. With 32 px the
    // value takes 16 and the label 16; with 20 px the 4 left over are under the label's minimum
    // and only the value is drawn.
    drawLabel (g, valueText, below.removeFromTop (juce::jmin (kValueStripMaxHeight, below.getHeight())),
               TypeStyle::Value, juce::Justification::centred);

    if (below.getHeight() < kLabelMinHeight)
        return;

    g.setColour (hover.current > 0.5f ? colours.textPrimary : colours.textSecondary);
    drawLabel (g, label, below, TypeStyle::Control, juce::Justification::centred);
}

} // namespace cindral::ui
