#pragma once

#include "ui/core/AnimatedComponent.h"
#include "ui/core/Tween.h"
#include "ui/core/UIContext.h"

#include <functional>
#include <memory>

namespace cindral::ui
{

/** A rotary control bound to one float parameter, drawn as a bakelite knob with a value arc.
    A vertical drag of 220 px (900 px with Shift) covers the whole range; edits reach the
    parameter only through its attachment, each drag, wheel step, double-click, arrow key or
    value set by assistive technology as one undo step named after the parameter. */
class CindralKnob : public AnimatedComponent,
                    public juce::SettableTooltipClient
{
public:
    enum class Size
    {
        Small = 0,
        Large = 1
    };

    CindralKnob (UIContext& context, int parameterIndex, Size size);
    ~CindralKnob() override;

    /** An inactive knob is dimmed and, unless it stays interactive, lets clicks through. */
    void setActive (bool shouldBeActive);

    void setInteractiveWhenInactive (bool shouldStayInteractive);

    /** A bipolar knob draws its value arc from the centre of the range. */
    void setBipolar (bool shouldBeBipolar);

    Size getSize() const noexcept { return size; }
    int getParameterIndex() const noexcept { return parameterIndex; }

    /** The square face inside the bounds that painting and dragging use. */
    juce::Rectangle<float> knobFace() const;

    juce::String label;
    bool showsLabelArea = true;
    float ringInset = 0.0f;

    /** After a user edit changed the value. */
    std::function<void()> onUserChange;

    bool animate (double elapsedSeconds) override;
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    friend class KnobAccessibility;

    enum class Gesture
    {
        PartOfDrag,
        Complete
    };

    bool isEditable() const noexcept;
    float normalisedValue() const;
    void setNormalised (float normalised, Gesture gesture);
    float atLeastOneChoice (float step) const;
    void editAsOneStep (float normalised);
    void parameterChanged (float plainValue);
    void updateClickability();
    void updateTilt (juce::Point<float> pointer);

    void paintBezel (juce::Graphics& g, juce::Rectangle<float> face, float unit) const;
    void paintArcs (juce::Graphics& g, juce::Rectangle<float> face, float unit) const;
    void paintCap (juce::Graphics& g, juce::Rectangle<float> face, float unit) const;
    void paintPointer (juce::Graphics& g, juce::Point<float> centre, float unit) const;
    void paintFocus (juce::Graphics& g, juce::Rectangle<float> face, float unit) const;
    void showValue();
    void hideValueUnlessHeld();
    void paintLabelArea (juce::Graphics& g, juce::Rectangle<float> face) const;

    UIContext& context;
    const int parameterIndex;
    const Size size;
    juce::RangedAudioParameter* const parameter;

    juce::String valueText;
    Tween hover, press, focus, dim, value;
    juce::Point<float> tilt;
    float dragStartValue = 0.0f;
    juce::Point<float> dragStartPoint;
    bool dragging = false;
    bool active = true;
    bool interactiveWhenInactive = false;
    bool bipolar = false;

    // Declared last so it is destroyed first: its callback never reaches a half-destroyed knob.
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CindralKnob)
};

} // namespace cindral::ui
