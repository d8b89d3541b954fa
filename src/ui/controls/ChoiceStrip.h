#pragma once

#include "ui/core/AnimatedComponent.h"
#include "ui/core/Tween.h"
#include "ui/core/UIContext.h"
#include "ui/design/CindralLookAndFeel.h"

#include <functional>
#include <memory>

namespace cindral::ui
{

/** A control bound to one choice parameter: a segmented row, a stepper with "<" and ">", or a
    drop-down field. Every change of the chosen item is its own undo step. */
class ChoiceStrip : public AnimatedComponent,
                    public juce::SettableTooltipClient
{
public:
    enum class Style
    {
        Segmented = 0,
        Stepper = 1,
        Dropdown = 2
    };

    ChoiceStrip (UIContext& context, int parameterIndex, Style style);

    /** A setting that is no parameter (the host neither sees nor automates it): its name, its
        choices, and how to read and set the chosen item. Setting it is no undo step. */
    struct Setting
    {
        juce::String name;
        juce::StringArray choices;
        std::function<int()> get;
        std::function<void (int index)> set;
    };

    ChoiceStrip (UIContext& context, Setting setting, Style style);
    ~ChoiceStrip() override;

    /** The bound parameter's table index, -1 for a setting. */
    int getParameterIndex() const noexcept { return parameterIndex; }

    /** The chosen item, 0 without a parameter. */
    int getIndex() const;

    /** Chooses item `index`, wrapping past either end. */
    void setIndex (int index);

    /** Opens the drop-down menu of the choices, if the strip is enabled and has any. */
    void showDropdown();

    /** Item texts of the drop-down menu, in place of the choice texts. */
    std::function<juce::String (int index)> itemText;

    /** Shown by the drop-down field and the stepper in place of the current choice. */
    std::function<juce::String()> displayText;

    /** Shown in place of the first choice texts in a segmented row. */
    juce::StringArray shortLabels;

    /** Whether the drop-down opens; set it directly, then repaint. */
    bool enabled = true;

    bool animate (double elapsedSeconds) override;
    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    friend class StripAccessibility;

    void parameterChanged();
    int numChoices() const noexcept { return choices.size(); }
    int zoneAt (float x) const;
    void updateHoverZone (float x);
    juce::String segmentText (int index) const;
    juce::String currentText() const;

    void paintSegments (juce::Graphics& g, juce::Rectangle<float> well);
    void paintStepper (juce::Graphics& g, juce::Rectangle<float> well);
    void paintDropdown (juce::Graphics& g, juce::Rectangle<float> well);

    UIContext& context;
    const int parameterIndex;
    const Style style;
    juce::RangedAudioParameter* const parameter;
    const Setting setting;
    const juce::StringArray choices;
    float wheelAccumulator = 0.0f;
    int hoverZone = -1;
    bool menuOpen = false;
    Tween focus;
    CindralLookAndFeel menuLook;

    // Declared last so it is destroyed first: its callback never reaches a half-destroyed strip.
    std::unique_ptr<juce::ParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceStrip)
};

} // namespace cindral::ui
