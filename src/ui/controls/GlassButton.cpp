/*
 * Implements a button that is drawn either as a push key or as an on/off switch, and may be bound
 * to a parameter. Mouse release, Return and the accessibility press all end in click, which opens
 * an undo step for a bound parameter, flips the state if the button toggles, and then calls
 * onClick. A bound button does not flip its own state: it sends the new value to the attachment,
 * whose callback sets toggleState through setToggleState, just as a host change does. An unbound
 * one calls setToggleState directly. Painting blends between looks using the hover, press, focus,
 * lit and dim tweens.
 */
#include "ui/controls/GlassButton.h"

#include "ui/controls/ValueFormat.h"
#include "ui/design/DrawingHelpers.h"

namespace cindral::ui
{

namespace
{
    constexpr float kDimmedOpacityLoss = 0.62f;

    constexpr float kKeyHeight = 36.0f;
    constexpr float kKeyCorner = 3.0f;
    constexpr float kContentInset = 16.0f;
    constexpr float kIconSize = 16.0f;
    constexpr float kIconGap = 8.0f;
    constexpr float kIndicatorInset = 6.0f;
    constexpr float kIndicatorWidth = 2.0f;
    constexpr float kIndicatorHeightRatio = 0.42f;
    constexpr int kGlowRings = 4;

    constexpr float kSwitchHeight = 32.0f;
    constexpr float kSwitchWidth = 56.0f;
    constexpr float kCaptionGap = 8.0f;
    // Below this the lit layers would be practically invisible, so the switch skips them.
    constexpr float kLitThreshold = 0.001f;

    juce::Path roundedOutline (juce::Rectangle<float> area, float corner)
    {
        juce::Path path;
        path.addRoundedRectangle (area, corner);
        return path;
    }

    /** Strokes the upper or lower half of a rounded outline, so each half can take its own light. */
    void strokeHalfOutline (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness, bool upper)
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // The stroke reaches half its thickness beyond the outline, so the clip area is grown
        // first to keep the outer edge from being cut. The saved state undoes the clip on return,
        // which lets the caller stroke the other half next.
        const auto grown = area.expanded (thickness);
        g.reduceClipRegion ((upper ? grown.withBottom (area.getCentreY()) : grown.withTop (area.getCentreY())).getSmallestIntegerContainer());
        g.strokePath (roundedOutline (area, corner), juce::PathStrokeType (thickness));
    }

    // Text such as "<" or an empty string holds no letter or digit and would tell a screen reader
    // nothing, so getTitle looks for another name.
    bool readsAsAName (const juce::String& text)
    {
        for (const auto character : text)
            if (juce::CharacterFunctions::isLetterOrDigit (character))
                return true;

        return false;
    }

    void fillVerticalGradient (juce::Graphics& g, juce::Rectangle<float> area, float corner,
                               juce::Colour top, juce::Colour bottom)
    {
        g.setGradientFill (juce::ColourGradient::vertical (top, area.getY(), bottom, area.getBottom()));
        g.fillRoundedRectangle (area, corner);
    }
}

//==============================================================================
class ButtonAccessibility : public juce::AccessibilityHandler
{
public:
    // The press action captures the button by reference and goes to a static function, so it does
    // not depend on the handler object that is still being built.
    explicit ButtonAccessibility (GlassButton& buttonToUse)
        : juce::AccessibilityHandler (buttonToUse, juce::AccessibilityRole::button,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,
                                                                              [&buttonToUse] { press (buttonToUse); }),
                                      { std::make_unique<State> (buttonToUse) }),
          button (buttonToUse)
    {
    }

    // A switch without a caption sits under a painted label; it goes by its parameter's name,
    // and a push button showing only an icon or an arrow by its tooltip.
    juce::String getTitle() const override
    {
        if (readsAsAName (button.text))
            return button.text;

        // The tooltip is the last resort, for buttons without readable text whose parameter name
        // is empty too.
        const auto name = parameterName (button.parameterIndex);
        return name.isNotEmpty() ? name : button.getTooltip();
    }

    juce::String getHelp() const override { return button.getTooltip(); }

    juce::AccessibleState getCurrentState() const override
    {
        // Starts from the base state, which carries focus and similar flags, and only adds to it.
        // A plain push button is not announced as checkable.
        auto state = juce::AccessibilityHandler::getCurrentState();

        if (! button.showsState())
            return state;

        state = state.withCheckable();
        return button.toggleState ? state.withChecked() : state;
    }

private:
    /** The on/off text of a button that shows a state; empty for a plain push button. */
    class State : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit State (GlassButton& buttonToUse) : button (buttonToUse) {}

        bool isReadOnly() const override { return true; }
        // Changes go through the press action instead, so writing text has no effect.
        void setValueAsString (const juce::String&) override {}

        juce::String getCurrentValueAsString() const override
        {
            // The parameter's own wording comes first; ON and OFF serve only buttons that show a
            // state without having a parameter.
            if (button.parameter != nullptr)
                return formatParameterValue (button.parameterIndex, *button.parameter);

            return button.showsState() ? juce::String (button.toggleState ? "ON" : "OFF") : juce::String();
        }

    private:
        GlassButton& button;
    };

    // The same click as the mouse and the Return key: its own undo step, the toggle, then onClick.
    static void press (GlassButton& button)
    {
        // click does not test enabled itself, so each of its callers has to: this one, mouseUp and
        // keyPressed.
        if (button.enabled)
            button.click();
    }

    GlassButton& button;
};

//==============================================================================
GlassButton::GlassButton (AnimationManager& manager)
    : AnimatedComponent (manager),
      context (nullptr),
      parameterIndex (-1),
      parameter (nullptr),
      buttonStyle (Style::Key)
{
    setWantsKeyboardFocus (true);
}

GlassButton::GlassButton (UIContext& contextToUse, int index)
    : AnimatedComponent (contextToUse.animations),
      context (&contextToUse),
      parameterIndex (index),
      parameter (findParameter (contextToUse, index)),
      buttonStyle (Style::Switch)
{
    setWantsKeyboardFocus (true);
    togglesOnClick = true;

    // The parameter's name becomes the caption. An index outside the table leaves the button
    // without one.
    if (juce::isPositiveAndBelow (parameterIndex, kNumParameters))
        setText (kParamSpecs[(size_t) parameterIndex].name);

    // The parameter reports a float, so anything from 0.5 upwards counts as on. This callback is
    // how a bound button learns of its own clicks as well as of host changes and undo.
    attachment = attachToParameter (parameter, [this] (float plainValue) { setToggleState (plainValue >= 0.5f); });
}

GlassButton::~GlassButton()
{
    // Dropped before the members are destroyed, so no parameter callback can reach a
    // half-destroyed button.
    attachment.reset();
}

void GlassButton::setText (const juce::String& newText)
{
    text = newText;
    // The width is cached because switchTrack needs it each time it places the track beside the
    // caption.
    textWidth = labelWidth (text, TypeStyle::Control);
    repaint();
}

void GlassButton::setIcon (const juce::String& assetName)
{
    icon.setAsset (assetName);
    repaint();
}

// Changes the drawing and the face geometry only; whether a click toggles is left as it was.
void GlassButton::setButtonStyle (Style newStyle)
{
    buttonStyle = newStyle;
    repaint();
}

void GlassButton::setFaceSize (int width, int height)
{
    // A key uses the fixed size only when both numbers are positive, whereas a switch takes each
    // one by itself. Zero keeps the default.
    if (faceWidth == width && faceHeight == height)
        return;

    faceWidth = width;
    faceHeight = height;
    repaint();
}

void GlassButton::setToggleState (bool shouldBeOn)
{
    // The early return means listeners hear of real changes only, and that a repeated value does
    // not restart the animation.
    if (toggleState == shouldBeOn)
        return;

    toggleState = shouldBeOn;
    lit.animateTo (toggleState ? 1.0f : 0.0f, tokens().motion.settle);
    // contentColour depends on toggleState, so the icon's colour is reset together with it.
    icon.resetColour();

    // Fires for every change of state, including one that came from the host, unlike onClick,
    // which needs a click.
    if (onStateChange != nullptr)
        onStateChange (toggleState);

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::Rectangle<float> GlassButton::faceArea() const
{
    return buttonStyle == Style::Key ? keyFace() : switchTrack();
}

// The width left for text on the key face after 16 px on either side: a face 100 px wide leaves
// 68. Room for an icon is not subtracted.
float GlassButton::getCaptionWidth() const
{
    return juce::jmax (0.0f, keyFace().getWidth() - 2.0f * kContentInset);
}

juce::Rectangle<float> GlassButton::keyFace() const
{
    const auto bounds = getLocalBounds().toFloat();

    // A fixed face is centred in the bounds, which leaves a margin around it that the glow of an
    // emphasised key can fill.
    if (faceWidth > 0 && faceHeight > 0)
        return juce::Rectangle<float> ((float) faceWidth, (float) faceHeight).withCentre (bounds.getCentre());

    return bounds.withSizeKeepingCentre (bounds.getWidth(), kKeyHeight);
}

juce::Rectangle<float> GlassButton::switchTrack() const
{
    const auto bounds = getLocalBounds().toFloat();
    // Caption, gap and track are centred together as one group. In bounds of 160 by 40 px with a
    // caption 50 px wide, the caption space is 58, the track is 56 by 32, and its left edge lies
    // at 23 + 58 = 81. The caption then ends at 73. When space is short the track narrows, down to
    // zero, and the caption keeps its width.
    const auto captionSpace = text.isNotEmpty() ? textWidth + kCaptionGap : 0.0f;
    const auto height = juce::jmin (bounds.getHeight(), faceHeight > 0 ? (float) faceHeight : kSwitchHeight);
    const auto width = juce::jmax (0.0f, juce::jmin (bounds.getWidth() - captionSpace,
                                                     faceWidth > 0 ? (float) faceWidth : kSwitchWidth));
    const auto left = (bounds.getWidth() - captionSpace - width) * 0.5f + captionSpace;
    return { left, (bounds.getHeight() - height) * 0.5f, width, height };
}

//==============================================================================
void GlassButton::click()
{
    // Opened before the flip so that the change lands in its own undo step. onClick comes last and
    // so runs after the new state has been requested.
    if (attachment != nullptr)
        context->beginUndoTransaction (parameterIndex);

    if (togglesOnClick)
        flipState();

    if (onClick != nullptr)
        onClick();
}

void GlassButton::flipState()
{
    // Sends the opposite of the displayed state and leaves toggleState alone; the attachment's
    // callback updates it, which keeps button and parameter from drifting apart.
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (toggleState ? 0.0f : 1.0f);
    else
        setToggleState (! toggleState);
}

// Decides whether assistive technology is told of an on/off state. The switch style counts even
// without a parameter or toggling, since its look alone shows a state.
bool GlassButton::showsState() const noexcept
{
    return parameter != nullptr || togglesOnClick || showsIndicator || buttonStyle == Style::Switch;
}

bool GlassButton::animate (double elapsedSeconds)
{
    // The target is taken from enabled on every tick, so the fade follows the flag without a
    // separate notification.
    dim.animateTo (enabled ? 0.0f : 1.0f, tokens().motion.settle);

    // Combined with |= rather than ||, so that every tween moves on each tick even when an earlier
    // one has already reported a change.
    auto changed = hover.advance (elapsedSeconds);
    changed |= press.advance (elapsedSeconds);
    changed |= focus.advance (elapsedSeconds);
    changed |= lit.advance (elapsedSeconds);
    changed |= dim.advance (elapsedSeconds);
    return changed;
}

void GlassButton::mouseEnter (const juce::MouseEvent&)
{
    if (enabled)
        hover.animateTo (1.0f, tokens().motion.hover);
}

void GlassButton::mouseExit (const juce::MouseEvent&)
{
    // Not tied to enabled, unlike mouseEnter: a button disabled under the pointer must still lose
    // its highlight.
    hover.animateTo (0.0f, tokens().motion.hover);
    press.animateTo (0.0f, tokens().motion.press);
}

void GlassButton::mouseDown (const juce::MouseEvent& e)
{
    // Without a host menu to show, the press look still appears, but mouseUp ignores a popup click
    // either way.
    if (e.mods.isPopupMenu() && showHostMenuForParameter (parameter))
        return;

    if (enabled)
        press.animateTo (1.0f, tokens().motion.press);
}

void GlassButton::mouseUp (const juce::MouseEvent& e)
{
    press.animateTo (0.0f, tokens().motion.press);

    if (e.mods.isPopupMenu())
        return;

    // The click happens on release, so pressing and then moving off the button cancels it. The
    // whole component counts as the target, caption included, not just the painted face.
    if (enabled && getLocalBounds().contains (e.getPosition()))
        click();
}

void GlassButton::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! enabled)
        return;

    // A bound button goes to its parameter's default, rounded to fully on or off, as one complete
    // gesture. Since this branch comes first, onDoubleClick is called only for buttons without an
    // attachment.
    if (attachment != nullptr)
        attachment->setValueAsCompleteGesture (parameter->getDefaultValue() >= 0.5f ? 1.0f : 0.0f);
    else if (onDoubleClick != nullptr)
        onDoubleClick();
}

bool GlassButton::keyPressed (const juce::KeyPress& key)
{
    // Return together with Shift, Ctrl or Alt is refused, so such combinations stay available to
    // other key handlers.
    const auto mods = key.getModifiers();
    if (! enabled || key.getKeyCode() != juce::KeyPress::returnKey
        || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    click();
    return true;
}

void GlassButton::focusGained (FocusChangeType)
{
    focus.animateTo (1.0f, tokens().motion.focus);
}

void GlassButton::focusLost (FocusChangeType)
{
    focus.animateTo (0.0f, tokens().motion.focus);
}

std::unique_ptr<juce::AccessibilityHandler> GlassButton::createAccessibilityHandler()
{
    return std::make_unique<ButtonAccessibility> (*this);
}

//==============================================================================
juce::Colour GlassButton::accent() const
{
    return purpleAccent ? tokens().colours.purple : tokens().colours.ember500;
}

juce::Colour GlassButton::contentColour() const
{
    const auto& colours = tokens().colours;

    // The order sets the priority: disabled hides the on colour, and the on colour wins over
    // emphasis. Only the plain colour reacts to hovering.
    if (! enabled)
        return colours.disabled;
    if (toggleState)
        return purpleAccent ? colours.purple : colours.ember400;
    if (emphasised)
        return colours.textPrimary;
    return colours.textSecondary.brighter (0.07f * hover.current);
}

void GlassButton::paint (juce::Graphics& g)
{
    const auto dimmed = dim.current > 0.0f;

    if (dimmed)
        g.beginTransparencyLayer (1.0f - kDimmedOpacityLoss * dim.current);

    if (buttonStyle == Style::Key)
        paintKey (g);
    else
        paintSwitch (g);

    // Drawn inside the transparency layer, so the focus frame fades together with a disabled
    // button.
    if (focus.current > 0.0f)
        drawHotFrame (g, faceArea(), focus.current);

    if (dimmed)
        g.endTransparencyLayer();
}

void GlassButton::paintKey (juce::Graphics& g)
{
    const auto& colours = tokens().colours;
    const auto a = hover.current;
    const auto p = press.current;
    const auto l = lit.current;
    const auto restingFace = keyFace();
    // The pressed face sinks by up to one pixel. The glow margin below is still measured from the
    // resting face, so it does not change during a press.
    const auto face = restingFace.translated (0.0f, p);

    if (emphasised)
    {
        const auto bounds = getLocalBounds().toFloat();
        // Half the smaller spare dimension, so the glow stays inside the bounds: a 100 by 36 px
        // face in 120 by 52 px gives min(20, 16) / 2 = 8. The four rings then grow by 8, 6, 4 and
        // 2 px.
        const auto margin = juce::jmax (0.0f, juce::jmin (bounds.getWidth() - restingFace.getWidth(),
                                                          bounds.getHeight() - restingFace.getHeight()) * 0.5f);
        for (int ring = kGlowRings; ring >= 1; --ring)
        {
            const auto growth = margin * (float) ring / (float) kGlowRings;
            // Each ring is a filled shape lying over the larger ones, and its opacity is divided
            // by its number, so the glow builds up towards the key and thins out at the rim.
            g.setColour (accent().withAlpha ((0.55f + 0.45f * a) * 0.13f / (float) ring));
            g.fillRoundedRectangle (face.expanded (growth), growth + kKeyCorner);
        }
    }

    if (p < 1.0f)
    {
        // The shadow fades as the key goes down and is gone at full press, as if the key had
        // reached the panel.
        g.setColour (juce::Colours::black.withAlpha (0.58f * (1.0f - p)));
        g.fillRoundedRectangle (face.expanded (0.75f).translated (0.0f, 1.0f), 3.75f);
    }

    g.setColour (colours.controlWell);
    g.fillRoundedRectangle (face.expanded (1.0f), 4.0f);
    g.setColour (colours.edge.withMultipliedAlpha (0.34f));
    g.drawRoundedRectangle (face.expanded (0.5f), 3.5f, 1.0f);

    const auto base = (flat ? colours.graphite900 : colours.graphite700)
                          .brighter ((flat ? 0.03f : 0.06f) * a)
                          .darker (0.1f * p);
    juce::ColourGradient body = juce::ColourGradient::vertical (base.brighter (0.12f), face.getY(),
                                                                base.darker (0.23f), face.getBottom());
    body.addColour (0.52, colours.edge);
    g.setGradientFill (body);
    g.fillRoundedRectangle (face, kKeyCorner);

    if (l > 0.0f && ! flat)
    {
        g.setColour (accent().withAlpha (0.12f * l));
        g.fillRoundedRectangle (face, kKeyCorner);
    }

    const auto bevel = face.reduced (0.75f);
    // Pressing swaps the light on the bevel: the upper half falls from 0.3 to 0.06 while the lower
    // rises from 0.06 to 0.3, so the raised key appears pushed in.
    g.setColour (colours.edgeTop.withAlpha (0.3f - 0.24f * p));
    strokeHalfOutline (g, bevel, kKeyCorner, 1.5f, true);
    g.setColour (colours.edgeTop.withAlpha (0.06f + 0.24f * p));
    strokeHalfOutline (g, bevel, kKeyCorner, 1.5f, false);
    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.drawRoundedRectangle (face.reduced (0.5f), kKeyCorner, 1.0f);

    if (showsIndicator && l > 0.0f)
    {
        // The bar starts at an opacity of 0.35 as soon as lighting begins, so it is readable early
        // in the fade. On a 36 px key it is about 15 px tall.
        g.setColour (accent().withAlpha (juce::jmax (l, 0.35f)));
        g.fillRect (juce::Rectangle<float> (kIndicatorWidth, face.getHeight() * kIndicatorHeightRatio)
                        .withCentre ({ face.getX() + kIndicatorInset + kIndicatorWidth * 0.5f, face.getCentreY() }));
    }

    paintKeyContent (g, face);
}

void GlassButton::paintKeyContent (juce::Graphics& g, juce::Rectangle<float> face)
{
    const auto colour = contentColour();
    const auto content = face.reduced (kContentInset, 0.0f);
    const auto iconArea = [&] (float left) {
        return juce::Rectangle<float> (left, face.getCentreY() - kIconSize * 0.5f, kIconSize, kIconSize);
    };

    g.setColour (colour);

    if (icon.isEmpty())
    {
        drawLabel (g, text, content, TypeStyle::Control, juce::Justification::centred);
        return;
    }

    // An icon without a caption sits in the middle of the face rather than at the content's left.
    if (text.isEmpty())
    {
        icon.draw (g, iconArea (face.getCentreX() - kIconSize * 0.5f), colour);
        return;
    }

    icon.draw (g, iconArea (content.getX()), colour);
    // The caption starts 24 px after the content's left edge, being the icon's 16 px plus a gap of
    // 8.
    drawLabel (g, text, content.withLeft (content.getX() + kIconSize + kIconGap),
               TypeStyle::Control, juce::Justification::centredLeft);
}

void GlassButton::paintSwitch (juce::Graphics& g)
{
    const auto& colours = tokens().colours;
    const auto a = hover.current;
    const auto l = lit.current;
    const auto track = switchTrack();
    const auto isLit = l > kLitThreshold;

    if (text.isNotEmpty())
    {
        g.setColour (l > 0.5f ? accent().brighter (0.12f) : colours.textSecondary.brighter (0.07f * a));
        // Ends at the same gap that switchTrack reserved, so the right-aligned caption always
        // stops 8 px before the track.
        drawLabel (g, text, getLocalBounds().toFloat().withRight (track.getX() - kCaptionGap),
                   TypeStyle::Control, juce::Justification::centredRight);
    }

    if (isLit)
    {
        g.setColour (accent().withAlpha (0.16f * l));
        g.fillRoundedRectangle (track.expanded (2.0f), 5.0f);
    }

    // The track colour is mixed by the lit tween, so it warms gradually while the thumb travels.
    const auto base = colours.graphite900.darker (0.18f).interpolatedWith (accent().darker (0.36f), l);
    fillVerticalGradient (g, track, kKeyCorner, base.brighter (0.16f * l), base.darker (0.28f));

    if (isLit)
    {
        g.setColour (colours.ember300.withMultipliedAlpha (0.13f + 0.17f * l));
        g.fillRoundedRectangle (track.reduced (2.0f), 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // A dark line along the upper inner edge alone makes the track look recessed.
    strokeHalfOutline (g, track.reduced (0.75f), kKeyCorner, 1.0f, true);
    g.setColour (isLit ? accent().brighter (0.2f).withAlpha (0.3f + 0.45f * l)
                       : colours.edgeTop.withMultipliedAlpha (0.1f));
    g.drawRoundedRectangle (track.reduced (0.5f), kKeyCorner, 1.0f);

    paintThumb (g, track);
}

void GlassButton::paintThumb (juce::Graphics& g, juce::Rectangle<float> track)
{
    const auto& colours = tokens().colours;
    const auto a = hover.current;
    const auto p = press.current;
    const auto l = lit.current;
    // The thumb keeps 2 px from the track on every side at rest. A track of 56 by 32 px gives a 28
    // px thumb whose left edge travels 24 px, from 2 to 26, and so ends 2 px before the right
    // edge. Pressing shifts it down by up to one pixel.
    const auto diameter = juce::jmax (0.0f, track.getHeight() - 4.0f);
    const auto thumb = juce::Rectangle<float> (track.getX() + 2.0f + (track.getWidth() - diameter - 4.0f) * l,
                                               track.getCentreY() - diameter * 0.5f + p, diameter, diameter);

    if (p < 1.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f * (1.0f - p)));
        g.fillEllipse (thumb.translated (0.0f, 1.5f));
    }

    const auto tone = colours.steel.interpolatedWith (colours.ceramicFace, 0.6f).interpolatedWith (colours.ember300, l);
    g.setGradientFill (juce::ColourGradient::vertical (tone.brighter (0.18f), thumb.getY(), tone.darker (0.22f), thumb.getBottom()));
    g.fillEllipse (thumb);

    if (l > kLitThreshold)
    {
        g.setColour (accent().withAlpha (0.28f + 0.45f * l));
        g.drawEllipse (thumb.reduced (0.5f), 1.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.38f + 0.1f * a));
    // The gloss line is inset by 5 px at both ends to stay within the round shape, and its width
    // stops at zero for thumbs narrower than 10 px.
    g.fillRect (juce::Rectangle<float> (thumb.getX() + 5.0f, thumb.getY() + 1.0f,
                                        juce::jmax (0.0f, thumb.getWidth() - 10.0f), 1.0f));
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawEllipse (thumb.reduced (0.5f), 1.0f);
}

} // namespace cindral::ui
