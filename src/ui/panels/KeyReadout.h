#pragma once

#include "ui/core/DevicePixelCache.h"
#include "ui/core/UIContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cindral::ui
{

/** The detected note of the strongest resonance with its cents offset. Clicking it (or Return)
    puts Frequency on the measured resonance, cents included, as one undo step. */
class KeyReadout : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    static constexpr const char* kTuneTransactionName = "Tune Frequency to Note";

    explicit KeyReadout (UIContext& context);

    /** Ignores changes too small to see, so a steady note does not repaint 30 times a second. */
    void setState (const juce::String& text, bool noteFound, float newAccuracy, int newCents, float frequencyHz);

    void tune();

    const juce::String& getNoteText() const noexcept { return noteText; }
    bool hasDetectedNote() const noexcept           { return hasNote; }
    int getCents() const noexcept                   { return cents; }
    float getNoteHz() const noexcept                { return noteHz; }

    /** What assistive technology reads as the title. */
    juce::String describe() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    juce::Rectangle<float> wellArea (bool isPressed) const;
    /** Where the note and its cents are written in a well. */
    juce::Rectangle<float> valueArea (juce::Rectangle<float> well) const;
    /** The value area whether pressed or not, in whole pixels. */
    juce::Rectangle<int> valueRow() const;
    void paintWell (juce::Graphics& g, juce::Rectangle<float> area);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    UIContext& context;
    // The well is redrawn under every new note or cents figure; its paths cost more than a copy.
    DevicePixelCache wellPicture;
    juce::String noteText { "--" };
    float accuracy = 0.0f;
    bool hasNote = false;
    int cents = 0;
    float noteHz = 0.0f;
    bool hovered = false;
    bool pressed = false;
    bool focused = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyReadout)
};

} // namespace cindral::ui
