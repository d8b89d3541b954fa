/*
 * Shows one parameter as an oven that heats up, and lets mouse, wheel, keys and assistive tools
 * change it. A parameter change updates the text and starts an eased run of the shown value; each
 * animation tick then moves the heat towards that value, or towards the engine's modulated amount,
 * and steps two motion phases. Painting turns the heat into a HeroLook and stacks the oven from
 * back to front in paintOven. The still parts come from cached layers once the heat has settled
 * and are drawn directly while it moves; the moving parts are drawn afresh in both cases.
 */
#include "ui/panels/RoosterHero.h"

#include "ui/controls/ValueFormat.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/resources/ResourceCache.h"

#include <cmath>

namespace cindral::ui
{

namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;
    constexpr float kTwoPi = juce::MathConstants<float>::twoPi;

    // Design units of the oven artwork to component pixels.
    constexpr float kUnit = 0.43125f;
    // Taken off the height before the oven is centred, so the value text below has its own room;
    // the text itself uses the lowest 16 pixels of it.
    constexpr float kValueStripHeight = 18.0f;
    constexpr float kSpriteSize = 188.0f;
    constexpr float kBackPlateDiameter = 228.0f;
    constexpr float kGlowSize = 220.0f;
    // The bezel artwork's own cell: its ring then meets the painted rings and the gauge, and the
    // whole bezel stays inside the panel.
    constexpr float kBezelSize = 240.0f;
    // 500 design units at 0.43125 pixels each. Comparing a part's distance from the centre with
    // the radius of 250 units tells whether it needs the chamber's clip.
    constexpr float kChamberDiameter = 215.625f;
    constexpr float kSpitRise = 34.5f;
    constexpr float kWheelDiameter = 184.0f * kUnit;

    // Degrees to either side of straight up, so the whole gauge spans 264 and leaves its gap at
    // the bottom.
    constexpr float kGaugeSweepDegrees = 132.0f;
    constexpr float kGaugeRadius = 93.0f;
    constexpr float kPlainGaugeRadius = 118.0f;
    // Below this heat the gauge's arc is skipped, as its rounded ends would leave a blob where
    // there is no length to show.
    constexpr float kNoArcBelow = 0.0005f;
    constexpr float kInvisible = 0.001f;

    constexpr float kWheelStep = 0.25f;
    // The oven's motion advances in twelfths of a second whatever the rate of the animation ticks,
    // which limits how often a hot but steady oven has to be repainted.
    constexpr double kPhaseStepSeconds = 1.0 / 12.0;
    constexpr double kPhaseASecondsPerTurn = 3.0;
    constexpr float kColdBelow = 0.015f;
    constexpr float kMotionRepaintMargin = 2.0f;

    // The roast: raw wood and brass cooling towards a charred red.
    const juce::Colour kBrass { 0xffc9944b };
    const juce::Colour kRust { 0xffb64b2d };
    const juce::Colour kFlame { 0xffff4a1c };
    const juce::Colour kFireDeep { 0xff6f160d };
    const juce::Colour kFireBright { 0xffd94319 };
    const juce::Colour kBelly { 0xffff4a0a };
    const juce::Colour kBellyLow { 0xffff7a22 };
    const juce::Colour kBellyMid { 0xffff5a12 };
    const juce::Colour kPlaceholderCore { 0xff2a1d12 };

    float clamp01 (float value) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, value);
    }

    // Expects 0 to 1 and does not clamp: 0.4 gives 0.16 * 2.2 = 0.352. Beyond that range the curve
    // turns back, so callers pass a clamped or fractional value.
    float smoothstep (float t) noexcept
    {
        return t * t * (3.0f - 2.0f * t);
    }

    // Rounds down rather than towards zero, so the result stays in 0 to 1 for negative input as
    // well: -0.25 gives 0.75.
    float frac (float value) noexcept
    {
        return value - std::floor (value);
    }

    juce::Colour black (float alpha)
    {
        return juce::Colours::black.withAlpha (alpha);
    }

    /** Angles run clockwise from straight up, as the framework's arcs do. */
    juce::Point<float> polar (juce::Point<float> centre, float radius, float angle) noexcept
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    juce::Rectangle<float> disc (juce::Point<float> centre, float diameter) noexcept
    {
        return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
    }

    juce::ColourGradient diagonal (juce::Rectangle<float> area, juce::Colour from, juce::Colour to)
    {
        return { from, area.getTopLeft(), to, area.getBottomRight(), false };
    }

    // Takes degrees clockwise from straight up, the same convention as polar after conversion, so
    // a dot placed with polar sits exactly on the end of an arc drawn here.
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromDegrees, float toDegrees,
                    juce::PathStrokeType stroke)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (fromDegrees),
                           juce::degreesToRadians (toDegrees), true);
        g.strokePath (arc, stroke);
    }

    void strokeRing (juce::Graphics& g, juce::Point<float> centre, float diameter, float width)
    {
        g.drawEllipse (disc (centre, diameter), width);
    }

    void line (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float width)
    {
        g.drawLine ({ from, to }, width);
    }

    /** A line with a dark copy one pixel below it, so it reads as cut into the metal. */
    void engravedLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, float shadowWidth,
                       float shadowAlpha, float width, juce::Colour colour)
    {
        g.setColour (black (shadowAlpha));
        line (g, from.translated (0.0f, 1.0f), to.translated (0.0f, 1.0f), shadowWidth);
        g.setColour (colour);
        line (g, from, to, width);
    }

    // Strength goes in through the opacity, not the colour, so a flickering glow keeps asking for
    // the same image. An opacity too faint to see skips the image altogether, and the opacity is
    // put back to full for whatever is drawn next.
    void drawGlow (juce::Graphics& g, int size, juce::Colour colour, juce::Rectangle<float> area, float opacity)
    {
        if (opacity <= kInvisible)
            return;

        g.setOpacity (clamp01 (opacity));
        g.drawImage (ResourceCache::getInstance().getGlowImage (size, colour), area);
        g.setOpacity (1.0f);
    }

    // Two blends joined at 0.58, where both give rust: 0.29 lies halfway from brass to rust and
    // 0.79 halfway from rust to flame. Expects charring already clamped to 0 to 1.
    juce::Colour emberFor (float charring)
    {
        constexpr float kRustAt = 0.58f;
        return charring < kRustAt ? kBrass.interpolatedWith (kRust, charring / kRustAt)
                                  : kRust.interpolatedWith (kFlame, (charring - kRustAt) / (1.0f - kRustAt));
    }
}

// Derives every visual strength from the one heat value, so that two paints at the same heat
// agree. The effects set in one after another: charring from 0.06, fire and tint from 0.28, smoke
// from 0.34, the hot glow from 0.42 and steam from 0.68. The strengths are clamped, but heat and
// the gauge's angle follow h as given.
HeroLook HeroLook::forHeat (float h, int frameCount)
{
    HeroLook look;
    look.heat = h;
    look.glow = std::pow (clamp01 (h), 0.72f);
    look.hot = clamp01 ((h - 0.42f) / 0.58f);
    look.charring = clamp01 ((h - 0.06f) / 0.94f);
    look.fire = smoothstep (clamp01 ((h - 0.28f) / 0.62f));
    look.smoke = clamp01 ((h - 0.34f) / 0.46f);
    look.steam = clamp01 ((h - 0.68f) / 0.32f);
    look.tint = clamp01 ((h - 0.28f) / 0.45f);
    // Maps 0 to -132 degrees, 0.5 to straight up and 1 to +132.
    look.gaugeDegrees = h * 2.0f * kGaugeSweepDegrees - kGaugeSweepDegrees;
    look.ember = emberFor (look.charring);
    look.trim = tokens().colours.steel.interpolatedWith (look.ember, look.charring * 0.64f);

    // Without frames the frame fields keep their defaults; paintBird then draws the placeholder
    // and does not read them.
    if (frameCount > 0)
    {
        // With 9 frames and a heat of 0.3 the position is 2.4: frame 2 lies below, frame 3 is
        // blended over it at smoothstep (0.4) = 0.352, and the tint takes frame 2. At full heat
        // both frames are the last one and the blend is zero.
        const auto position = (float) (frameCount - 1) * clamp01 (h);
        look.lowerFrame = (int) std::floor (position);
        look.upperFrame = juce::jmin (look.lowerFrame + 1, frameCount - 1);
        look.upperOpacity = look.upperFrame != look.lowerFrame ? smoothstep (position - (float) look.lowerFrame) : 0.0f;
        look.tintFrame = look.upperOpacity < 0.5f ? look.lowerFrame : look.upperFrame;
    }

    return look;
}

//==============================================================================
class HeroHandler : public juce::AccessibilityHandler
{
public:
    // Presents the hero as a slider. The value object keeps a reference to the hero, which holds
    // because a component owns its accessibility handler.
    explicit HeroHandler (RoosterHero& heroToUse)
        : juce::AccessibilityHandler (heroToUse, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                      { std::make_unique<HeroValue> (heroToUse) })
    {
    }

    juce::String getTitle() const override { return "ZOVAZ"; }

private:
    class HeroValue : public juce::AccessibilityValueInterface
    {
    public:
        explicit HeroValue (RoosterHero& heroToUse) : hero (heroToUse) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return hero.normalisedValue(); }
        juce::String getCurrentValueAsString() const override { return hero.valueText; }
        AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

        // A change from an assistive tool is a complete gesture with its own undo step, just as a
        // key press is.
        void setValue (double newValue) override
        {
            hero.beginUndoStep();
            hero.setNormalised ((float) newValue, RoosterHero::Gesture::Complete);
        }

        // The text is a percentage of the range, as the panel shows it.
        void setValueAsString (const juce::String& newValue) override
        {
            // "35%" is read as 35 and becomes 0.35; a text without a leading number reads as zero.
            setValue (newValue.getDoubleValue() / 100.0);
        }

    private:
        RoosterHero& hero;
    };
};

//==============================================================================
RoosterHero::RoosterHero (UIContext& contextToUse, VisualState& state)
    : GlassPanel (contextToUse.animations),
      context (contextToUse),
      visualState (state),
      parameter (findParameter (contextToUse, param::zovaz)),
      lfoToZovaz (findParameter (contextToUse, param::lfoZovazOn))
{
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (true);

    // The mascot's sheet is the largest image of the window: it decodes on another core while the
    // rest of the window is built and painted. A sharper sheet, where the scale wants one, arrives
    // after the first paints.
    sprite.decodeInBackground();
    // The sheet may finish after the panel has closed, so the callback holds a SafePointer and
    // does nothing once the component is gone.
    sprite.onSharpImageArrived = [safe = juce::Component::SafePointer<RoosterHero> (this)]
    {
        if (safe != nullptr)
            safe->sharpArtworkArrived();
    };

    attachment = attachToParameter (parameter, [this] (float) { parameterChanged(); });
    // Opens showing the value, with its run finished, so the panel does not animate in.
    displayValue.jumpTo (normalisedValue());
    // Set after the attachment exists, so a run that its callback may have started is cut short as
    // well.
    displayValue.elapsed = displayValue.duration;
}

RoosterHero::~RoosterHero()
{
    // Closed in the middle of a drag: the host must not keep the parameter touched.
    if (dragging)
        attachment->endGesture();
    // Its callback captures this panel, so it goes while the members that parameterChanged uses
    // are still alive.
    attachment.reset();
}

void RoosterHero::sharpArtworkArrived()
{
    // The cached layers hold the mascot as it was drawn from the plain artwork.
    layers = {};
    repaint();
}

float RoosterHero::normalisedValue() const
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

// The one way in which this panel writes the parameter. PartOfDrag tells the helper that mouseDown
// has already opened the gesture; Complete is for a single change that stands alone. Values are
// passed on unclamped: a drag from 0.9 can ask for 1.2.
void RoosterHero::setNormalised (float normalised, Gesture gesture)
{
    if (parameter != nullptr && attachment != nullptr)
        setNormalisedThroughAttachment (*parameter, *attachment, normalised, gesture == Gesture::PartOfDrag);
}

// Called before the change it is to cover. A drag calls it once, at the press, so its whole
// movement is undone in one step; without an undo manager it does nothing.
void RoosterHero::beginUndoStep() const
{
    if (context.parameters.undoManager != nullptr)
        context.parameters.undoManager->beginNewTransaction ("Zovaz");
}

// Reached through the attachment's callback, whoever made the change: the mouse, the host or an
// undo. The parameter must exist, as it is used here without a test. The text shows the new value
// at once, while the picture follows through displayValue.
void RoosterHero::parameterChanged()
{
    valueText = formatParameterValue (param::zovaz, *parameter);
    displayValue.animateTo (normalisedValue(), tokens().motion.instant, easeOutQuad);
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

//==============================================================================
float RoosterHero::heatTarget() const
{
    if (lfoToZovaz != nullptr && lfoToZovaz->getValue() >= 0.5f)
        return visualState.zovazAmount.load (std::memory_order_relaxed);

    return displayValue.current;
}

bool RoosterHero::animate (double elapsedSeconds)
{
    // The panel keeps its hover and sheen running, but paints neither: only the oven's own
    // motion asks for a repaint, so a cold oven stays still.
    GlassPanel::animate (elapsedSeconds);

    // Each advance runs in a statement of its own; joined with a short-circuiting "or", the first
    // one still moving would hold up the rest.
    auto changed = displayValue.advance (elapsedSeconds);
    changed |= pressGlow.advance (elapsedSeconds);
    changed |= focus.advance (elapsedSeconds);

    // The order matters: displayValue has advanced by now, so the heat chases this tick's value,
    // and stepPhases below reads the heat this leaves behind. The target is set anew on each tick
    // because the LFO can move it at any time.
    heat.animateTo (heatTarget(), tokens().motion.instant, easeOutQuart);
    changed |= heat.advance (elapsedSeconds);

    const auto stepped = stepPhases (elapsedSeconds);
    // Kept for getRepaintArea, which therefore has to be asked after animate has run in the same
    // tick.
    onlyMotionStepped = stepped && ! changed;
    return changed || stepped;
}

juce::Rectangle<int> RoosterHero::getRepaintArea()
{
    // A step of the oven's motion (the vanes, the glow's flicker, the elements, the drip, the
    // pointers, smoke and steam) changes only what lies on the glow's disc; a change of heat or
    // value reaches the gauge, the bezel and the value below.
    if (onlyMotionStepped)
        return disc (ovenCentre(), kGlowSize).expanded (kMotionRepaintMargin).getSmallestIntegerContainer();

    return getLocalBounds();
}

// Gathers elapsed time and moves the phases by whole steps, returning whether the picture changed.
// A late tick of 0.2 seconds makes two steps, 0.167, and carries the remaining 0.033 over, so the
// speed does not depend on the tick rate.
bool RoosterHero::stepPhases (double elapsedSeconds)
{
    // A cold oven stands still with its phases where they were. The early return also keeps the
    // base of the power below positive.
    if (heat.current <= kColdBelow)
    {
        phaseAccumulator = 0.0;
        return false;
    }

    phaseAccumulator += elapsedSeconds;
    if (phaseAccumulator < kPhaseStepSeconds)
        return false;

    const auto stepped = std::floor (phaseAccumulator / kPhaseStepSeconds) * kPhaseStepSeconds;
    phaseAccumulator -= stepped;

    // Turns per second of the vanes: just above 0.12 when barely warm and 2 at full heat, where
    // one step is a sixth of a turn.
    const auto spinPerSecond = 1.88f * std::pow (heat.current, 1.25f) + 0.12f;
    // A turn takes 3 seconds, or 36 steps. The phase wraps at 1, so whatever reads it must look
    // the same at 0 and 1; that is why the sines elsewhere multiply it by whole numbers of cycles.
    phaseA = frac (phaseA + (float) (stepped / kPhaseASecondsPerTurn));
    phaseB = frac (phaseB + spinPerSecond * (float) stepped);
    return true;
}

//==============================================================================
void RoosterHero::mouseDown (const juce::MouseEvent& e)
{
    if (parameter == nullptr || attachment == nullptr)
        return;

    if (e.mods.isPopupMenu() && showHostMenuForParameter (parameter))
        return;

    beginUndoStep();
    dragging = true;
    valueAtPress = normalisedValue();
    // Already in the desktop's logical coordinates, the ones setScreenPosition takes back.
    pressPosition = e.source.getScreenPosition();
    pressGlow.animateTo (1.0f, tokens().motion.hover, easeOutQuart);
    // Lets the pointer travel on past the edge of the screen, so the range is not cut short by
    // where the press happened.
    e.source.enableUnboundedMouseMovement (true);
    attachment->beginGesture();
}

void RoosterHero::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    const auto pixelsForFullRange = e.mods.isShiftDown() ? kFineDragPixels : kFullRangeDragPixels;
    // Measured from the press and not from the last event, so rounding does not add up along the
    // way. The distance grows downwards, hence the minus: dragging up raises the value.
    setNormalised (valueAtPress - (float) e.getDistanceFromDragStartY() / pixelsForFullRange, Gesture::PartOfDrag);
}

void RoosterHero::mouseUp (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    dragging = false;
    pressGlow.animateTo (0.0f, tokens().motion.hover, easeOutQuart);
    // The event is const and moving the pointer needs a source that is not, so this works on a
    // copy, which is a light handle to the same mouse. Unbounded movement is turned off first,
    // because leaving it may place the pointer itself and undo the return to where the press
    // began.
    auto source = e.source;
    source.enableUnboundedMouseMovement (false);
    source.setScreenPosition (pressPosition);
    attachment->endGesture();
}

// Arrives after the second click's mouseUp, so the drag's gesture is closed and the reset can be a
// complete one. It begins no undo step because the press before it has done so.
void RoosterHero::mouseDoubleClick (const juce::MouseEvent&)
{
    if (parameter != nullptr)
        setNormalised (parameter->getDefaultValue(), Gesture::Complete);
}

void RoosterHero::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (parameter == nullptr || attachment == nullptr)
        return;

    // Its own step, so that undoing a scroll does not also undo the drag before it.
    beginUndoStep();
    // A wheel delta of 0.1 moves the value by 0.025 of the range.
    setNormalised (normalisedValue() + kWheelStep * wheel.deltaY, Gesture::Complete);
}

void RoosterHero::focusGained (FocusChangeType)
{
    focus.animateTo (1.0f, tokens().motion.focus);
}

void RoosterHero::focusLost (FocusChangeType)
{
    focus.animateTo (0.0f, tokens().motion.focus);
}

// The arrow keys turn the amount as they turn a knob, each press its own undo step.
bool RoosterHero::keyPressed (const juce::KeyPress& key)
{
    const auto step = arrowKeyStep (key);
    // Returning false lets a key that is not an arrow travel on to the parent components.
    if (parameter == nullptr || attachment == nullptr || ! step.has_value())
        return false;

    beginUndoStep();
    setNormalised (normalisedValue() + *step, Gesture::Complete);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> RoosterHero::createAccessibilityHandler()
{
    return std::make_unique<HeroHandler> (*this);
}

//==============================================================================
juce::Point<float> RoosterHero::ovenCentre() const noexcept
{
    return { (float) (getWidth() / 2), (float) (juce::jmax (getHeight() - (int) kValueStripHeight, 0) / 2) };
}

void RoosterHero::paint (juce::Graphics& g)
{
    // Worked out once and handed to each part, so the layers and the moving parts of one paint
    // show the same heat.
    const auto look = HeroLook::forHeat (heat.current, sprite.getFrameCount());
    const auto placement = DevicePixelCache::Placement::of (*this, g);

    // Both branches run the same paintOven and differ only in what drawing a layer means: blending
    // a stored picture or painting it now. The stacking order therefore cannot drift apart between
    // them.
    if (refreshLayers (look, placement))
        paintFromLayers (g, look, placement);
    else
        paintOven (g, look, [&] (Layer which, float opacity) { paintLayer (g, which, look, opacity); });

    paintFocus (g);

    const auto stripHeight = (float) juce::jmin (getHeight(), 16);
    g.setColour (tokens().colours.ember400);
    drawLabel (g, valueText, { 0.0f, (float) getHeight() - stripHeight, (float) getWidth(), stripHeight },
               TypeStyle::Value, juce::Justification::centred);
}

/** The editor's focus mark, as the knobs wear it: an ember ring with four ticks, here around
    the bezel, the ticks pointing in. */
void RoosterHero::paintFocus (juce::Graphics& g) const
{
    if (focus.current <= 0.0f)
        return;

    constexpr float kRingWidth = 2.0f, kTickLength = 6.0f;
    const auto centre = ovenCentre();
    // Half the line's width comes off the radius, so the ring's outer edge lies on the edge of the
    // bezel: 120 - 1 = 119, with the ticks reaching in to 113.
    const auto radius = 0.5f * kBezelSize - 0.5f * kRingWidth;

    g.setColour (tokens().colours.ember500.withAlpha (0.82f * focus.current));
    g.drawEllipse (disc (centre, 2.0f * radius), kRingWidth);
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        const auto angle = juce::MathConstants<float>::halfPi * (float) quarter;
        g.drawLine ({ polar (centre, radius, angle), polar (centre, radius - kTickLength, angle) }, kRingWidth);
    }
}

// Sets the order from back to front. Whatever depends on a phase is painted here directly, between
// the layers: the vanes over the wheel's face but under its rings, the coils over their bars, the
// pointers over the handles. Moving such a part into a layer would freeze it, as layers are
// renewed for heat and placement, not for phases.
void RoosterHero::paintOven (juce::Graphics& g, const HeroLook& look, const std::function<void (Layer, float)>& layer) const
{
    layer (Layer::back, 1.0f);
    paintVanes (g, look);
    layer (Layer::wheel, 1.0f);
    layer (Layer::glow, glowFlicker (look));
    for (const auto which : { Layer::upperHeater, Layer::lowerHeater })
    {
        layer (which, 1.0f);
        paintCoil (g, look, heater (which));
    }
    layer (Layer::fittings, 1.0f);
    paintTray (g, look);
    layer (Layer::bird, 1.0f);
    paintHandlePointers (g);
    paintSmokeAndSteam (g, look);
    layer (Layer::glass, 1.0f);
}

void RoosterHero::paintFromLayers (juce::Graphics& g, const HeroLook& look, const DevicePixelCache::Placement& placement)
{
    // The oven is put together in an image of the device pixels this paint reaches and copied in
    // once: blending its layers into the window would cost an edge-table pass per layer.
    const auto reached = placement.pixelsOf (g.getClipBounds().getIntersection (getLocalBounds()).toFloat());
    if (reached.isEmpty())
        return;

    // A new image is made only when the size of the painted region changes. Otherwise the old one
    // is cleared, since its pixels from the last paint would show through the translucent parts.
    if (composed.getWidth() != reached.getWidth() || composed.getHeight() != reached.getHeight())
        composed = juce::Image (juce::Image::ARGB, reached.getWidth(), reached.getHeight(), true, juce::SoftwareImageType());
    else
        composed.clear (composed.getBounds());

    {
        // Layers are blended through the raw pixels and moving parts through the graphics context,
        // in turn, on the same memory. That relies on a software image, where both write straight
        // to it. The block closes both before the image is drawn to the window.
        const juce::Image::BitmapData pixels (composed, juce::Image::BitmapData::readWrite);
        juce::Graphics framed (composed);
        // Shifts the panel's coordinates so that the first reached pixel becomes the image's
        // origin; the layers get the same position as an offset.
        framed.addTransform (placement.toImage (reached.getPosition()));
        paintOven (framed, look, [&] (Layer which, float opacity) { layers[(size_t) which].blendInto (pixels, reached.getPosition(), opacity); });
    }

    const juce::Graphics::ScopedSaveState saved (g);
    // The image already holds device pixels, so there is nothing to smooth, and a finer quality
    // could soften it.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (composed, placement.fromImage (reached.getPosition()));
}

//==============================================================================
bool RoosterHero::refreshLayers (const HeroLook& look, const DevicePixelCache::Placement& placement)
{
    bool allHeld = true;
    for (size_t i = 0; i < layers.size() && allHeld; ++i)
        allHeld = layers[i].holds (placement, layerArea ((Layer) i), look.heat);

    if (allHeld)
        return true;

    // While the heat moves, layers would be rendered for one paint only: painting directly is
    // cheaper. Decided by the heat's run rather than by what the last paint showed, so that any
    // two paints of one moment, whole or in parts, draw the same pixels.
    if (heat.running)
        return false;

    for (size_t i = 0; i < layers.size(); ++i)
    {
        const auto which = (Layer) i;
        // Rendered at full opacity. The glow's flicker is applied later, when the layer is
        // blended, so it needs no new picture.
        layers[i].render (placement, layerArea (which), look.heat,
                          [&] (juce::Graphics& lg) { paintLayer (lg, which, look, 1.0f); });
    }
    return true;
}

juce::Rectangle<float> RoosterHero::layerArea (Layer which) const
{
    // Each a square around the oven's centre that holds everything the layer draws.
    constexpr float kMargin = 4.0f;
    // Anything added to a layer must stay within its area here. The margin widens a disc by 2
    // pixels on each side. A heater's cap is 24 units wide and centred 2 beyond the bar's end, so
    // it stands out by 12 + 2 = 14.
    const auto centre = ovenCentre();
    switch (which)
    {
        case Layer::back:     return disc (centre, kBackPlateDiameter + kMargin);
        case Layer::glow:     return disc (centre, kGlowSize);
        case Layer::bird:     return disc (centre, kSpriteSize + kMargin);
        case Layer::glass:    return disc (centre, kBezelSize + kMargin);
        case Layer::upperHeater:
        case Layer::lowerHeater:
            // The bar with its caps, which stand out past its ends and edges.
            return heaterBar (heater (which)).expanded (14.0f * kUnit + kMargin, 2.0f * kUnit + kMargin);
        // Both fit the chamber's square: the large bracket reaches out furthest, to 196 + 18 = 214
        // of the 250 units.
        case Layer::wheel:
        case Layer::fittings: break;
    }
    return disc (centre, kChamberDiameter + kMargin);
}

// The glow alone uses the opacity; paintOven passes 1 for the other layers, which ignore it. The
// order within a case counts too, as the handles must cover the bird and the bezel the edge of the
// glass.
void RoosterHero::paintLayer (juce::Graphics& g, Layer which, const HeroLook& look, float opacity) const
{
    switch (which)
    {
        case Layer::back:
            paintBackPlate (g, look);
            paintChamber (g, look);
            break;
        case Layer::wheel:
            paintWheelFront (g, look);
            break;
        case Layer::glow:
            paintGlow (g, look, opacity);
            break;
        case Layer::upperHeater:
        case Layer::lowerHeater:
            paintHeaterBar (g, look, heater (which));
            break;
        case Layer::fittings:
            paintFireRing (g, look);
            paintBrackets (g, look);
            break;
        case Layer::bird:
            paintBird (g, look);
            paintHandles (g);
            break;
        case Layer::glass:
            paintGlass (g, look);
            paintBezelAndGauge (g, look);
            break;
    }
}

// The bracket, its handle and the turning pointer all take this centre, though they are painted at
// three different depths.
juce::Point<float> RoosterHero::smallBracketCentre() const noexcept
{
    return ovenCentre().translated (-192.0f * kUnit, 18.0f * kUnit);
}

juce::Point<float> RoosterHero::largeBracketCentre() const noexcept
{
    return ovenCentre().translated (196.0f * kUnit, 18.0f * kUnit);
}

void RoosterHero::paintBackPlate (juce::Graphics& g, const HeroLook&) const
{
    const auto& colours = tokens().colours;
    const auto centre = ovenCentre();
    const auto plate = disc (centre, kBackPlateDiameter);

    g.setGradientFill (juce::ColourGradient::vertical (colours.graphite900, centre.y - 120.0f, colours.canvas, centre.y + 120.0f));
    g.fillEllipse (plate);
    g.setColour (colours.edge.withMultipliedAlpha (0.13f));
    g.drawEllipse (plate.reduced (0.5f), 1.0f);
}

void RoosterHero::paintChamber (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto chamber = disc (ovenCentre(), kChamberDiameter);
    const juce::Graphics::ScopedSaveState saved (g);
    // Clips everything that follows, including the door and the wheel's face, until the saved
    // state returns at the end of the method.
    clipToChamber (g, 0.0f);

    auto walls = juce::ColourGradient::vertical (colours.graphite800.interpolatedWith (colours.danger, look.glow * 0.42f), chamber.getY(),
                                                 colours.graphite900.interpolatedWith (colours.ember500, look.glow * 0.36f), chamber.getBottom());
    walls.addColour (0.52, colours.canvas.interpolatedWith (colours.danger, look.glow * 0.3f));
    g.setGradientFill (walls);
    g.fillRect (chamber);

    g.setColour (colours.ember500.withAlpha (look.glow * 0.045f));
    g.fillEllipse (chamber.reduced (5.0f));

    if (look.hot > kInvisible)
    {
        // The fire's light starts 34 pixels above the chamber's floor and fades out over about 126
        // pixels, the distance to the point 52 above the centre.
        const juce::Point<float> embers (chamber.getCentreX(), chamber.getBottom() - 34.0f);
        g.setGradientFill ({ kFlame.withAlpha (look.hot * 0.18f), embers, kFlame.withAlpha (0.0f),
                             chamber.getCentre().translated (0.0f, -52.0f), true });
        g.fillEllipse (chamber.reduced (9.0f));
    }

    paintDoor (g, look);
    paintWheelFace (g, look);
}

void RoosterHero::paintWheelFront (juce::Graphics& g, const HeroLook& look) const
{
    const juce::Graphics::ScopedSaveState saved (g);
    clipToChamber (g, 0.0f);
    paintWheelRings (g, look);

    const auto centre = ovenCentre();
    // One post on either side, 192 units or 82.8 pixels from the centre, behind the brackets that
    // the fittings layer adds later.
    for (const auto side : { -1.0f, 1.0f })
    {
        const auto post = juce::Rectangle<float> (6.0f * kUnit, 180.0f * kUnit)
                              .withCentre ({ centre.x + side * 192.0f * kUnit, centre.y + 3.0f * kUnit });
        g.setColour (black (0.72f));
        g.fillRoundedRectangle (post.expanded (1.0f), 3.0f);
        g.setColour (look.trim.withAlpha (look.glow * 0.08f + 0.2f));
        g.fillRoundedRectangle (post, 3.0f);
    }
}

void RoosterHero::paintDoor (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto centre = ovenCentre();
    // All four corners reach past the chamber's radius of 250 units, the lower ones to about 259
    // before rounding, so the door relies on the clip that paintChamber has set.
    const auto door = juce::Rectangle<float> (330.0f * kUnit, 395.0f * kUnit).withCentre (centre.translated (0.0f, 2.5f * kUnit));

    g.setColour (black (0.58f));
    g.fillRoundedRectangle (door.expanded (2.0f), 8.0f * kUnit);

    auto body = diagonal (door, colours.graphite700.interpolatedWith (colours.danger, look.glow * 0.35f),
                          colours.graphite900.interpolatedWith (colours.ember500, look.glow * 0.28f));
    body.addColour (0.48, colours.graphite800);
    g.setGradientFill (body);
    g.fillRoundedRectangle (door, 7.0f * kUnit);

    g.setColour (look.trim.withAlpha (look.glow * 0.05f + 0.2f));
    g.drawRoundedRectangle (door.reduced (1.0f), 6.0f * kUnit, 1.0f);

    for (const auto rackY : { centre.y - 50.0f * kUnit, centre.y + 86.0f * kUnit })
        engravedLine (g, { door.getX() + 5.0f, rackY }, { door.getRight() - 5.0f, rackY }, 2.0f, 0.72f, 0.8f,
                      look.trim.withAlpha (0.14f));

    g.setColour (black (0.76f));
    const auto rivets = door.reduced (7.0f);
    for (const auto corner : { rivets.getTopLeft(), rivets.getTopRight(), rivets.getBottomLeft(), rivets.getBottomRight() })
        g.fillEllipse (disc (corner, 4.0f));
}

// 80 design units above the oven's centre. The wheel's face, vanes, rings and the fire ring share
// it, so they stay concentric.
juce::Point<float> RoosterHero::spitCentre() const noexcept
{
    return ovenCentre().translated (0.0f, -kSpitRise);
}

void RoosterHero::paintWheelFace (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto wheel = disc (spitCentre(), kWheelDiameter);

    auto face = diagonal (wheel, colours.graphite700, colours.graphite900);
    face.addColour (0.42, colours.graphite800);
    g.setGradientFill (face);
    g.fillEllipse (wheel);
    g.setColour (look.trim.withAlpha (look.glow * 0.06f + 0.28f));
    g.drawEllipse (wheel.reduced (2.0f), 2.0f);
    g.setColour (black (0.72f));
    g.drawEllipse (wheel.reduced (9.0f), 1.0f);
}

void RoosterHero::paintVanes (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto centre = spitCentre();
    // The wheel's parts are laid out on a grid 154 wide, so a unit here is about 0.515 pixels and
    // the rim lies at 77. The vanes' tips at 67 stay inside it.
    const auto u = kWheelDiameter / 154.0f;

    // They turn inside the wheel, well within the chamber, so they need no clip.
    juce::Path vanes;
    // Seven vanes, about 51 degrees apart. Each runs out from its root to a tip turned a further
    // 0.27 radians and back along the other side, which gives it its slant.
    for (int k = 0; k < 7; ++k)
    {
        const auto a = (float) k * kTwoPi / 7.0f;
        const auto root = polar (centre, 24.0f * u, a);
        const auto tip = polar (centre, 67.0f * u, a + 0.27f);
        vanes.startNewSubPath (polar (root, 7.0f * u, a + kPi * 0.5f));
        vanes.cubicTo (polar (centre, 44.0f * u, a - 0.16f), polar (tip, 12.0f * u, a + kPi * 0.5f + 0.22f), tip);
        vanes.cubicTo (polar (tip, 9.0f * u, a + kPi * 1.5f), polar (centre, 36.0f * u, a + 0.44f),
                       polar (root, 7.0f * u, a + kPi * 1.5f));
        vanes.closeSubPath();
    }
    // The vanes are built unturned and rotated together. A phase of 1 would be a full turn, so its
    // wrap to 0 does not show.
    vanes.applyTransform (juce::AffineTransform::rotation (phaseB * kTwoPi, centre.x, centre.y));
    g.setColour (look.trim.withAlpha (look.glow * 0.07f + 0.18f));
    g.fillPath (vanes);
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.1f));
    g.strokePath (vanes, juce::PathStrokeType (0.8f));
}

void RoosterHero::paintWheelRings (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto centre = spitCentre();
    const auto u = kWheelDiameter / 154.0f;
    const auto wheel = disc (centre, kWheelDiameter);

    // Insets in the wheel's own units: each ring gets a dark, wider copy one pixel lower first,
    // which makes it look raised.
    for (const auto inset : { 13.0f, 31.0f, 49.0f })
    {
        const auto ring = wheel.reduced (inset * u);
        g.setColour (black (0.68f));
        g.drawEllipse (ring.translated (0.0f, 1.0f), 2.6f);
        g.setColour (look.trim.withAlpha (look.glow * 0.05f + 0.22f));
        g.drawEllipse (ring, 1.15f);
    }

    for (int spoke = 0; spoke < 8; ++spoke)
    {
        const auto angle = (float) spoke * kPi * 0.25f;
        engravedLine (g, polar (centre, 18.0f * u, angle), polar (centre, 66.0f * u, angle), 2.4f, 0.62f, 1.0f,
                      look.trim.withAlpha (0.16f));
    }

    const auto hub = disc (centre, 24.0f * u);
    g.setColour (black (0.82f));
    g.fillEllipse (hub.expanded (2.0f).translated (0.0f, 1.0f));
    g.setColour (colours.graphite700);
    g.fillEllipse (hub);
    g.setColour (look.trim.withAlpha (0.38f));
    g.drawEllipse (hub.reduced (1.0f), 1.2f);
}

void RoosterHero::clipToChamber (juce::Graphics& g, float inset) const
{
    juce::Path clip;
    clip.addEllipse (disc (ovenCentre(), kChamberDiameter).reduced (inset));
    g.reduceClipRegion (clip);
}

// The glow's strength, swinging between 82 and 100 percent once a second. At a heat of 0.5 it
// moves between 0.369 and 0.45. Below 0.1 the swing is faded in from a floor of 0.04, so a cold
// oven keeps a faint, steady glow.
float RoosterHero::glowFlicker (const HeroLook& look) const
{
    const auto h = look.heat;
    const auto flicker = std::sin (phaseA * kTwoPi * 3.0f);
    return juce::jmax (0.04f, ((flicker * 0.09f + 0.91f) * juce::jmin (juce::jmax (h * 0.9f, 0.0f), 0.92f) - 0.04f)
                                  * clamp01 (h / 0.1f) + 0.04f);
}

// Three glows on one disc hand over as the heat rises: the red one sinks from 0.24 to 0.14, while
// the orange and then the pale one come up. When cold the last two are zero and drawGlow skips
// them.
void RoosterHero::paintGlow (juce::Graphics& g, const HeroLook& look, float flicker) const
{
    const auto& colours = tokens().colours;
    const auto area = disc (ovenCentre(), kGlowSize);

    drawGlow (g, (int) kGlowSize, colours.danger, area, ((1.0f - look.glow) * 0.1f + 0.14f) * flicker);
    drawGlow (g, (int) kGlowSize, colours.ember500, area, flicker * look.glow * 0.34f);
    drawGlow (g, (int) kGlowSize, colours.ember300, area, flicker * look.hot * 0.14f);
}

void RoosterHero::paintFireRing (juce::Graphics& g, const HeroLook& look) const
{
    if (look.fire <= kInvisible)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    clipToChamber (g, 2.0f);

    const auto ring = disc (spitCentre(), 158.0f * kUnit);
    const auto flame = kFireDeep.interpolatedWith (kFireBright, look.glow);
    // From wide and dim to narrow and bright, so the bright core lands on top of its own halo.
    const struct { juce::Colour colour; float width; } strokes[] {
        { black (0.78f), 12.0f },
        { flame.withAlpha (look.fire * 0.11f), 13.0f },
        { flame.withAlpha (look.fire * 0.24f), 8.0f },
        { flame.withAlpha ((look.glow * 0.68f + 0.12f) * look.fire), 2.4f },
    };
    for (const auto& stroke : strokes)
    {
        g.setColour (stroke.colour);
        g.drawEllipse (ring, stroke.width);
    }
}

void RoosterHero::paintBrackets (juce::Graphics& g, const HeroLook& look) const
{
    paintBracket (g, look, smallBracketCentre(), false);
    paintBracket (g, look, largeBracketCentre(), true);
}

// Any layer other than the upper heater is taken as the lower one. The thresholds make the
// elements light in turn: the upper from 0.02 to 0.26, the lower from 0.25 to 0.49, as both take
// 0.24 of heat to light fully.
RoosterHero::Heater RoosterHero::heater (Layer which) const noexcept
{
    const auto centre = ovenCentre();
    if (which == Layer::upperHeater)
        return { centre.y - 172.0f * kUnit, 0.02f, 0 };
    return { centre.y + 190.0f * kUnit, 0.25f, 1 };
}

juce::Rectangle<float> RoosterHero::heaterBar (const Heater& element) const noexcept
{
    return juce::Rectangle<float> (276.0f * kUnit, 24.0f * kUnit).withCentre ({ ovenCentre().x, element.y });
}

void RoosterHero::paintHeaterBar (juce::Graphics& g, const HeroLook& look, const Heater& element) const
{
    const auto& colours = tokens().colours;
    const auto litAmount = clamp01 ((look.heat - element.threshold) / 0.24f);
    const auto bar = heaterBar (element);
    const juce::Graphics::ScopedSaveState saved (g);
    // The lower bar's caps need this clip: their outer corners lie 152 units across and 204 down,
    // about 254 from the centre and so outside the chamber.
    clipToChamber (g, 2.0f);

    g.setColour (black (0.76f));
    g.fillRoundedRectangle (bar.expanded (1.0f), 5.0f * kUnit);
    g.setColour (look.trim.withAlpha (look.glow * 0.08f + 0.25f));
    g.fillRoundedRectangle (bar, 5.0f * kUnit);
    g.setColour (colours.controlWell.withMultipliedAlpha (0.88f));
    g.fillRoundedRectangle (bar.reduced (4.0f * kUnit), 3.0f * kUnit);
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.13f));
    line (g, { bar.getX() + 7.0f * kUnit, bar.getY() + 3.0f * kUnit }, { bar.getRight() - 7.0f * kUnit, bar.getY() + 3.0f * kUnit }, 0.8f);

    for (const auto capX : { bar.getX() - 2.0f * kUnit, bar.getRight() + 2.0f * kUnit })
    {
        const auto cap = juce::Rectangle<float> (24.0f * kUnit, 28.0f * kUnit).withCentre ({ capX, element.y });
        g.setColour (black (0.72f));
        g.fillRoundedRectangle (cap.expanded (1.0f), 3.0f);
        g.setColour (colours.ceramicShade.withMultipliedAlpha (0.52f));
        g.fillRoundedRectangle (cap, 3.0f);
        g.setColour (colours.ceramicFace.withMultipliedAlpha (litAmount * 0.16f + 0.12f));
        g.drawRoundedRectangle (cap.reduced (1.0f), 2.0f, 1.0f);
    }
}

void RoosterHero::paintCoil (juce::Graphics& g, const HeroLook& look, const Heater& element) const
{
    // The coil lies well inside the chamber, so unlike its bar it needs no clip.
    const auto& colours = tokens().colours;
    const auto cx = ovenCentre().x;
    const auto y = element.y;
    const auto litAmount = clamp01 ((look.heat - element.threshold) / 0.24f);
    // The floor keeps an unlit coil just visible, the upper one more than the lower. Once lit, its
    // strength grows from 0.42 with the glow, up to 1.
    const auto glowing = juce::jmax (element.index == 0 ? 0.045f : 0.012f, (look.glow * 0.58f + 0.42f) * litAmount);
    // The lower element runs a quarter of a cycle ahead, so the two do not pulse together.
    const auto flicker = 0.9f + 0.1f * std::sin (phaseA * kTwoPi * 3.0f + (float) element.index * kPi * 0.5f);
    const auto coil = colours.danger.interpolatedWith (look.ember, look.glow).interpolatedWith (colours.ember300, look.hot * 0.72f);

    const auto stripWidth = 256.0f * kUnit;
    g.setColour (coil.withAlpha ((glowing * 0.15f + 0.025f) * flicker));
    g.fillRoundedRectangle (juce::Rectangle<float> (stripWidth + 4.0f, 8.0f * kUnit + 6.0f).withCentre ({ cx, y }), 4.0f);

    // The segments never touch, so their shadows and then their faces go down as one fill each.
    constexpr int kSegments = 32;
    const auto gap = 2.8f * kUnit;
    // The 31 gaps take 86.8 of the 256 units, which leaves about 5.29 for each segment. A gap is
    // 1.21 pixels wide and two shadows fill 0.9 of it, so neither list overlaps itself and adding
    // without merging is enough.
    const auto segmentWidth = (stripWidth - gap * (float) (kSegments - 1)) / (float) kSegments;
    juce::RectangleList<float> pieces, shadows;
    for (int segment = 0; segment < kSegments; ++segment)
    {
        const juce::Rectangle<float> piece (cx - stripWidth * 0.5f + (float) segment * (segmentWidth + gap), y - 4.0f * kUnit,
                                            segmentWidth, 8.0f * kUnit);
        pieces.addWithoutMerging (piece);
        shadows.addWithoutMerging (piece.expanded (0.45f));
    }

    g.setColour (black (0.62f));
    g.fillRectList (shadows);
    g.setColour (coil.withAlpha (clamp01 ((glowing * 0.82f + 0.1f) * flicker)));
    g.fillRectList (pieces);
}

void RoosterHero::paintBracket (juce::Graphics& g, const HeroLook& look, juce::Point<float> centre, bool large) const
{
    const auto& colours = tokens().colours;
    const auto plate = (large ? juce::Rectangle<float> (36.0f * kUnit, 56.0f * kUnit)
                              : juce::Rectangle<float> (28.0f * kUnit, 48.0f * kUnit)).withCentre (centre);

    g.setColour (black (0.84f));
    g.fillRoundedRectangle (plate.expanded (1.0f), 4.0f * kUnit);
    g.setColour (colours.graphite800);
    g.fillRoundedRectangle (plate, 4.0f * kUnit);
    g.setColour (look.trim.withAlpha (0.3f));
    g.drawRoundedRectangle (plate.reduced (0.7f), 3.0f * kUnit, 0.9f);

    const auto boss = disc (centre, (large ? 22.0f : 20.0f) * kUnit);
    g.setColour (black (0.82f));
    g.fillEllipse (boss);
    g.setColour (look.trim.withAlpha (0.22f));
    g.drawEllipse (boss.reduced (1.0f), 1.0f);

    if (large)
    {
        g.setColour (colours.edgeTop.withMultipliedAlpha (0.2f));
        g.fillEllipse (plate.getX() + 3.0f, plate.getY() + 3.0f, 3.2f, 3.2f);
        // 6.2 is the 3-pixel margin plus the rivet's own 3.2, which mirrors the one in the
        // opposite corner.
        g.fillEllipse (plate.getRight() - 6.2f, plate.getBottom() - 6.2f, 3.2f, 3.2f);
    }
}

void RoosterHero::paintTray (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto c = ovenCentre();
    juce::Path tray;
    // Narrows from 260 units at the top to 236 at the bottom. It is painted afresh in each paint,
    // not cached, because the line of drip on it pulses.
    tray.addQuadrilateral (c.x - 130.0f * kUnit, c.y + 142.0f * kUnit, c.x + 130.0f * kUnit, c.y + 142.0f * kUnit,
                           c.x + 118.0f * kUnit, c.y + 168.0f * kUnit, c.x - 118.0f * kUnit, c.y + 168.0f * kUnit);

    g.setColour (black (0.74f));
    g.fillPath (tray, juce::AffineTransform::translation (0.0f, 2.0f));
    g.setColour (colours.steel.withMultipliedAlpha (0.26f));
    g.fillPath (tray);
    g.setColour (colours.ember500.interpolatedWith (colours.ember300, look.hot * 0.72f).withAlpha (look.glow * 0.27f + 0.1f));
    g.fillPath (tray);
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.32f));
    g.strokePath (tray, juce::PathStrokeType (1.0f));

    // Two cycles in a turn of the phase, so one lasts 1.5 seconds. The strength moves between
    // 0.055 and 0.175 of the glow and is nothing at zero heat.
    const auto drip = ((std::sin (phaseA * kTwoPi * 2.0f) * 0.5f + 0.5f) * 0.12f + 0.055f) * look.glow;
    g.setColour (colours.ember300.withMultipliedAlpha (drip));
    line (g, { c.x - 96.0f * kUnit, c.y + 146.0f * kUnit }, { c.x + 96.0f * kUnit, c.y + 146.0f * kUnit }, 1.2f);
}

void RoosterHero::paintBird (juce::Graphics& g, const HeroLook& look) const
{
    const auto c = ovenCentre();
    g.setColour (black (0.55f));
    g.fillEllipse (juce::Rectangle<float> (240.0f * kUnit, 32.0f * kUnit).withCentre (c.translated (0.0f, 74.0f * kUnit)));

    // Without a usable sheet the placeholder takes the bird's place, and the frame fields of the
    // look are left alone.
    if (sprite.getFrameCount() <= 0 || ! sprite.isValid())
    {
        paintPlaceholder (g, look);
        return;
    }

    const auto area = disc (c, kSpriteSize);
    // The lower frame stays at full opacity and the next one fades in over it. Fading both would
    // let the oven shine through the bird halfway between them.
    sprite.drawFrame (g, look.lowerFrame, area, 1.0f, SpriteSheet::Mode::Image);
    if (look.upperFrame != look.lowerFrame && look.upperOpacity > kInvisible)
        sprite.drawFrame (g, look.upperFrame, area, look.upperOpacity, SpriteSheet::Mode::Image);

    if (look.tint <= kInvisible)
        return;

    const auto k = look.tint;
    // The glow climbs the bird from below: clear at 33.84 pixels from the top, 0.18 of the
    // sprite's 188, and strongest at its feet.
    juce::ColourGradient belly (kBellyLow.withAlpha (0.0f), 0.0f, area.getY() + 33.84f,
                                kBelly.withAlpha (k * 0.72f), 0.0f, area.getBottom(), false);
    belly.addColour (0.35, kBellyLow.withAlpha (k * 0.12f));
    belly.addColour (0.58, kBellyMid.withAlpha (k * 0.38f));
    g.setGradientFill (belly);
    // The gradient set above is laid through the bird's outline. One frame serves as the mask, the
    // one that shows more, since two would double the tint where they overlap.
    sprite.drawFrame (g, look.tintFrame, area, 1.0f, SpriteSheet::Mode::Mask);
}

void RoosterHero::paintPlaceholder (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto c = ovenCentre();
    // 0.64 of the sprite's size; the name plate below is 0.8 of this in width.
    const auto body = disc (c, 120.32f);

    g.setGradientFill ({ kPlaceholderCore.interpolatedWith (colours.ember500, look.heat), c,
                         colours.graphite900, { c.x + body.getWidth() * 0.5f, c.y }, true });
    g.fillEllipse (body);
    g.setColour (colours.edge.withMultipliedAlpha (0.2f));
    g.drawEllipse (body.reduced (0.5f), 1.0f);

    auto plate = juce::Rectangle<float> (96.256f, 34.0f).withCentre (c);
    g.setColour (colours.canvas.withMultipliedAlpha (0.62f));
    g.fillRoundedRectangle (plate, 8.0f);
    g.setColour (colours.textPrimary);
    // Taking the top half off leaves the plate as the lower half for the second text, which is why
    // it is not const.
    drawLabel (g, "ROOSTER", plate.removeFromTop (plate.getHeight() * 0.5f), TypeStyle::Micro, juce::Justification::centred);
    g.setColour (colours.textTertiary);
    drawLabel (g, "SPRITE PENDING", plate, TypeStyle::Micro, juce::Justification::centred);
}

void RoosterHero::paintHandles (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;
    const auto metal = colours.steel.withMultipliedSaturation (0.18f);

    for (const auto centre : { smallBracketCentre(), largeBracketCentre() })
    {
        const auto knob = disc (centre, 20.0f * kUnit);
        g.setColour (black (0.82f));
        g.fillEllipse (disc (centre.translated (0.0f, 1.0f), 22.0f * kUnit));

        auto face = diagonal (knob, metal.withMultipliedBrightness (1.55f), metal.withMultipliedBrightness (0.48f));
        face.addColour (0.48, metal.withMultipliedBrightness (1.02f));
        g.setGradientFill (face);
        g.fillEllipse (knob);
        g.setColour (black (0.78f));
        g.drawEllipse (knob.reduced (0.5f), 1.0f);
    }
}

// Kept out of the bird's layer because the pointers turn with the phase, once in 3 seconds; only
// the knobs beneath them are still.
void RoosterHero::paintHandlePointers (juce::Graphics& g) const
{
    const auto angle = phaseA * kTwoPi;
    g.setColour (tokens().colours.ember300.withMultipliedAlpha (0.92f));
    for (const auto centre : { smallBracketCentre(), largeBracketCentre() })
        line (g, polar (centre, 2.5f * kUnit, angle), polar (centre, 7.0f * kUnit, angle), 1.1f);
}

void RoosterHero::paintSmokeAndSteam (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto c = ovenCentre();
    const auto chamber = disc (c, kChamberDiameter);

    // The wisps rise well inside the chamber; the steam reaches past its top and is clipped.
    // Every other wisp is fainter; they never touch, so each shade is stroked as one path.
    if (look.smoke > kInvisible)
    {
        juce::Path wisps[2];
        for (int m = 0; m < 5; ++m)
        {
            auto& wisp = wisps[m % 2];
            for (int n = 0; n < 13; ++n)
            {
                // Wisps stand 31 pixels apart and sway by 2.4 at most, so at least 26 remain
                // between neighbours. Each climbs 120 pixels in 12 pieces, and the offset by its
                // number keeps the sways from matching.
                const juce::Point<float> point (chamber.getX() + 40.0f + 31.0f * (float) m
                                                    + 2.4f * std::sin (0.62f * (float) n + phaseA * kTwoPi + 1.17f * (float) m),
                                                chamber.getBottom() - 34.0f - 10.0f * (float) n);
                if (n == 0)
                    wisp.startNewSubPath (point);
                else
                    wisp.lineTo (point);
            }
        }

        for (const auto odd : { 0, 1 })
        {
            g.setColour (colours.edgeTop.withMultipliedAlpha ((odd == 1 ? 0.038f : 0.018f) * look.smoke));
            g.strokePath (wisps[odd], juce::PathStrokeType (0.8f));
        }
    }

    if (look.steam > kInvisible)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        clipToChamber (g, 1.0f);
        const auto puff = colours.textSecondary.withMultipliedAlpha (0.26f);
        for (int m = 0; m < 3; ++m)
        {
            // The three puffs share one cycle, about a third apart. As p runs from 0 to 1 a puff
            // rises and widens from 18 to nearly 40 pixels, so its 40-pixel glow image is only
            // ever scaled down.
            const auto p = frac (0.34f * (float) m + phaseA);
            const auto q = 22.0f * p + 18.0f;
            const auto top = (c.y + 18.0f * kUnit - 28.0f) - 93.0f * p - 0.36f * q;
            const auto x = c.x + 22.0f * std::sin (kTwoPi * p + (float) m);
            // The sine is zero at both ends of the rise, which hides the jump from the top back to
            // the start.
            drawGlow (g, 40, puff, { x - q * 0.5f, top, q, 0.72f * q }, std::sin (kPi * p) * look.steam * 0.34f);
        }
    }
}

void RoosterHero::paintGlass (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto chamber = disc (ovenCentre(), kChamberDiameter);
    const auto centre = chamber.getCentre();

    g.setGradientFill (juce::ColourGradient::vertical (black (0.0f), centre.y - 16.0f,
                                                       black (0.24f - look.glow * 0.065f), chamber.getBottom()));
    g.fillEllipse (chamber.reduced (1.0f));

    const auto reflection = colours.edgeTop.interpolatedWith (colours.ember300, look.glow * 0.42f).withAlpha (look.glow * 0.055f + 0.1f);
    // 130 and 90 design units in from the chamber's top left, so the reflection sits in the upper
    // left and fades out at the centre.
    g.setGradientFill ({ reflection, { chamber.getX() + 56.0625f, chamber.getY() + 38.8125f }, reflection.withAlpha (0.0f), centre, true });
    g.fillEllipse (chamber.reduced (2.0f));

    g.setColour (colours.edgeTop.withMultipliedAlpha (0.2f));
    // A highlight 3 pixels inside the chamber's edge, running from the lower left up to the upper
    // left.
    strokeArc (g, centre, 104.8125f, 204.0f, 304.0f, juce::PathStrokeType (1.0f));
}

// The gauge shows the heat, not the parameter, so it moves with the LFO. Without the bezel artwork
// a plain gauge is drawn further out, and the method ends there.
void RoosterHero::paintBezelAndGauge (juce::Graphics& g, const HeroLook& look) const
{
    const auto& colours = tokens().colours;
    const auto c = ovenCentre();
    const auto gaugeStroke = [] (float width)
    { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    if (! bezel.isValid())
    {
        g.setColour (colours.steel.withMultipliedAlpha (0.3f));
        strokeArc (g, c, kPlainGaugeRadius, -kGaugeSweepDegrees, kGaugeSweepDegrees, gaugeStroke (5.0f));
        if (look.heat > kNoArcBelow)
        {
            g.setColour (colours.ember400);
            strokeArc (g, c, kPlainGaugeRadius, -kGaugeSweepDegrees, look.gaugeDegrees, gaugeStroke (5.0f));
        }
        g.setColour (colours.textPrimary);
        g.fillEllipse (disc (polar (c, kPlainGaugeRadius, juce::degreesToRadians (look.gaugeDegrees)), 9.0f));
        return;
    }

    const auto bezelArea = disc (c, kBezelSize);
    bezel.drawFrame (g, 0, bezelArea, 1.0f, SpriteSheet::Mode::Image);

    const auto charring = look.charring;
    if (charring > kInvisible)
    {
        // The gradient ends at 120 pixels, the bezel's half width, and is laid through the
        // artwork's own shape, so the scorching colours the metal and leaves its openings clear.
        juce::ColourGradient scorch (look.ember.withAlpha (charring * 0.82f), c, kBrass.withAlpha (charring * 0.28f),
                                     c.translated (120.0f, 0.0f), true);
        scorch.addColour (0.7, look.ember.withAlpha (charring * 0.76f));
        scorch.addColour (0.87, kRust.withAlpha (charring * 0.54f));
        g.setGradientFill (scorch);
        bezel.drawFrame (g, 0, bezelArea, 1.0f, SpriteSheet::Mode::Mask);
    }

    g.setColour (colours.edgeTop.withMultipliedAlpha (0.54f));
    strokeRing (g, c, 238.5f, 1.0f);
    g.setColour (black (0.88f));
    strokeRing (g, c, 185.0f, 1.4f);
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.3f).interpolatedWith (look.ember, charring * 0.88f)
                     .withMultipliedAlpha (charring * 0.58f + 0.42f));
    strokeRing (g, c, 183.0f, 1.0f + 1.25f * charring);
    if (look.hot > kInvisible)
    {
        g.setColour (kFlame.withAlpha (look.hot * 0.34f));
        strokeRing (g, c, 179.8f, 3.2f);
    }

    g.setColour (colours.canvas.withMultipliedAlpha (0.55f));
    strokeArc (g, c, kGaugeRadius, -kGaugeSweepDegrees, kGaugeSweepDegrees, gaugeStroke (6.0f));
    // A heat of 0.25 fills the track from -132 to -66 degrees. The marker below is drawn at zero
    // heat too and then rests at the track's start.
    if (look.heat > kNoArcBelow)
    {
        g.setColour (colours.ember400);
        strokeArc (g, c, kGaugeRadius, -kGaugeSweepDegrees, look.gaugeDegrees, gaugeStroke (6.0f));
    }

    const auto tip = polar (c, kGaugeRadius, juce::degreesToRadians (look.gaugeDegrees));
    // Images are drawn with the opacity the context holds, and a translucent colour set earlier
    // would dim the marker's glow.
    g.setOpacity (1.0f);
    g.drawImage (ResourceCache::getInstance().getGlowImage (26, colours.ember500.withAlpha (0.55f)), disc (tip, 26.0f));
    g.setColour (colours.ember300);
    g.fillEllipse (disc (tip, 10.0f));
}

} // namespace cindral::ui
