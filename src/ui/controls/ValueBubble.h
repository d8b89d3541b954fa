#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cindral::ui
{

/** The value of the knob under the mouse or in a drag, on a small plate just above it, so that a
    knob without a readout of its own still shows its number. One per editor, the last child
    of its stage so that it lies above everything; it takes no clicks and is not announced (a
    screen reader has the knob's own value). */
class ValueBubble : public juce::Component
{
public:
    ValueBubble();

    /** Shows `text` above `control`, a descendant of this bubble's parent, kept inside the parent. */
    void show (juce::Component& control, const juce::String& text);

    /** Updates the text when `control` is the one shown. */
    void update (const juce::Component& control, const juce::String& text);

    /** Hides the bubble when `control` is the one shown. */
    void hide (const juce::Component& control);

    const juce::Component* getControl() const noexcept { return shownFor.getComponent(); }
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    void placeAbove (juce::Component& control);

    juce::Component::SafePointer<juce::Component> shownFor;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueBubble)
};

} // namespace cindral::ui
