#pragma once

#include "ui/controls/TintedIcon.h"
#include "ui/core/AnimatedComponent.h"
#include "ui/core/Tween.h"
#include "ui/core/UIContext.h"

#include <functional>
#include <memory>

namespace cindral::ui
{

/** A glass key or a switch, bound to a bool parameter or to nothing (a plain push button),
    with an optional caption and SVG icon. A bound button edits its parameter only through
    the attachment, and its lit state follows the parameter back through it. */
class GlassButton : public AnimatedComponent,
                    public juce::SettableTooltipClient
{
public:
    enum class Style
    {
        Key = 0,
        Switch = 1
    };

    /** A push button bound to no parameter. */
    explicit GlassButton (AnimationManager& manager);

    /** A switch bound to the bool parameter at this table index, captioned with its name. */
    GlassButton (UIContext& context, int parameterIndex);

    ~GlassButton() override;

    void setText (const juce::String& newText);

    /** An embedded SVG asset name; empty removes the icon. */
    void setIcon (const juce::String& assetName);

    void setButtonStyle (Style newStyle);

    /** The face drawn centred in the bounds; 0 in either size picks the style's own size. */
    void setFaceSize (int width, int height);

    /** The width a key's caption has inside its face (without an icon). */
    float getCaptionWidth() const;

    void setToggleState (bool shouldBeOn);
    bool getToggleState() const noexcept { return toggleState; }

    /** The bound parameter's table index, -1 for a push button. */
    int getParameterIndex() const noexcept { return parameterIndex; }

    /** The face (`Key`) or track (`Switch`) rectangle inside the bounds. */
    juce::Rectangle<float> faceArea() const;

    std::function<void()> onClick;
    std::function<void (bool)> onStateChange;
    /** Double-click of a button bound to no parameter. */
    std::function<void()> onDoubleClick;

    // Look and behaviour flags; set them directly, then repaint.
    bool purpleAccent = false;
    bool emphasised = false;
    bool flat = false;
    bool togglesOnClick = false;
    /** Whether the button reacts to the pointer and keys; a button that does not is dimmed. */
    bool enabled = true;
    bool showsIndicator = true;

    bool animate (double elapsedSeconds) override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    friend class ButtonAccessibility;

    void click();
    void flipState();
    bool showsState() const noexcept;
    juce::Colour accent() const;
    juce::Colour contentColour() const;
    juce::Rectangle<float> keyFace() const;
    juce::Rectangle<float> switchTrack() const;

    void paintKey (juce::Graphics& g);
    void paintKeyContent (juce::Graphics& g, juce::Rectangle<float> face);
    void paintSwitch (juce::Graphics& g);
    void paintThumb (juce::Graphics& g, juce::Rectangle<float> track);

    UIContext* const context;
    const int parameterIndex;
    juce::RangedAudioParameter* const parameter;

    Style buttonStyle;
    int faceWidth = 0;
    int faceHeight = 0;
    juce::String text;
    float textWidth = 0.0f;
    TintedIcon icon;
    Tween hover, press, focus, lit, dim;
    bool toggleState = false;

    // Declared last so it is destroyed first: its callback never reaches a half-destroyed button.
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlassButton)
};

} // namespace cindral::ui
