/*
 * Tests the rotary control bound to the frequency parameter: how far a drag or key press moves it,
 * when it reports a user change, how it behaves while inactive, and what undo and assistive
 * technology see of it. The fixture's knob, simulated pointer and change counter are shared by the
 * helpers, and most results are read as the parameter's normalised value from 0 to 1. Undo history
 * is only read after copyState has flushed pending parameter changes into the state.
 */
#include "ui/controls/CindralKnob.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace cindral::ui
{
namespace
{

constexpr juce::Point<float> kGrip { 50.0f, 50.0f };

class CindralKnobTest : public ::testing::Test
{
protected:
    CindralKnobTest()
    {
        knob.setBounds (0, 0, 100, 134);
        knob.onUserChange = [this] { ++userChanges; };
    }

    float normalised() { return harness.parameter (param::freq).getValue(); }

    // Screen y grows downwards, so the distance is negated. The whole press, move and release runs
    // as one gesture with the same modifiers.
    void drag (float pixelsUp, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
    {
        pointer.press (kGrip, modifiers);
        pointer.drag (kGrip.translated (0.0f, -pixelsUp), modifiers);
        pointer.release (kGrip.translated (0.0f, -pixelsUp), modifiers);
    }

    test::EditorHarness harness;
    // The order of these members matters: the knob is built from the harness's context and the
    // pointer from the knob, and they are destroyed in reverse.
    CindralKnob knob { harness.context, param::freq, CindralKnob::Size::Large };
    test::Pointer pointer { knob };
    int userChanges = 0;
};

TEST_F (CindralKnobTest, FullRangeTakes220PixelsOr900WithShift)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const struct { float pixels; juce::ModifierKeys modifiers; bool reachesMaximum; } cases[] {
        { 219.0f, juce::ModifierKeys::leftButtonModifier, false },
        { 220.0f, juce::ModifierKeys::leftButtonModifier, true },
        { 899.0f, shift, false },
        { 900.0f, shift, true },
    };

    for (const auto& c : cases)
    {
        // 80 Hz is the bottom of the range, normalised 0, so the pixels dragged measure the full
        // travel.
        harness.setPlain (param::freq, 80.0f);
        drag (c.pixels, c.modifiers);

        if (c.reachesMaximum)
            EXPECT_EQ (normalised(), 1.0f) << c.pixels;
        else
            EXPECT_LT (normalised(), 1.0f) << c.pixels;
        // One pixel short still gives 219 / 220, about 0.995, or 899 / 900 with shift, so the full
        // distance can't be much shorter or longer than stated.
        EXPECT_GT (normalised(), 0.99f) << c.pixels;
    }
}

TEST_F (CindralKnobTest, DragBackToTheStartValueIsNoUserChange)
{
    harness.setPlain (param::freq, 1000.0f);
    const auto start = normalised();

    pointer.press (kGrip);
    pointer.drag (kGrip.translated (0.0f, -30.0f));
    EXPECT_EQ (userChanges, 1);

    // Returning to the grip restores the exact starting value, and neither this move nor the
    // release adds to the count.
    pointer.drag (kGrip);
    pointer.release (kGrip);

    EXPECT_EQ (userChanges, 1);
    EXPECT_EQ (normalised(), start);
}

TEST_F (CindralKnobTest, ArrowKeysStepAFiftiethShiftATenthOfThatCtrlAndAltAreNotHandled)
{
    const struct { int key; juce::ModifierKeys modifiers; bool handled; float step; } cases[] {
        { juce::KeyPress::upKey,    {},                              true,  0.02f },
        { juce::KeyPress::leftKey,  {},                              true,  -0.02f },
        { juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, true,  0.002f },
        { juce::KeyPress::downKey,  juce::ModifierKeys::shiftModifier, true,  -0.002f },
        { juce::KeyPress::upKey,    juce::ModifierKeys::ctrlModifier,  false, 0.0f },
        { juce::KeyPress::upKey,    juce::ModifierKeys::altModifier,   false, 0.0f },
        { 'a',                      {},                              false, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Every case starts in the middle, so a step either way has room. The counter is cleared
        // afterwards so that it covers the key press alone.
        harness.parameter (param::freq).setValueNotifyingHost (0.5f);
        userChanges = 0;

        EXPECT_EQ (test::pressKey (knob, c.key, c.modifiers), c.handled) << c.key;
        // The tolerance is a twentieth of the fine 0.002 step, so a coarse step can't pass for a
        // fine one.
        EXPECT_NEAR (normalised(), 0.5f + c.step, 1.0e-4f) << c.key;
        EXPECT_EQ (userChanges, c.handled ? 1 : 0) << c.key;
    }
}

TEST_F (CindralKnobTest, DimmedKnobTakesDragsOnlyWhenInteractiveWhenInactive)
{
    juce::Component parent;
    parent.setBounds (0, 0, 200, 200);
    parent.setVisible (true);
    parent.addAndMakeVisible (knob);
    // Taken before the knob is dimmed, as the reference for the brightness comparison at the end.
    const auto active = knob.createComponentSnapshot (knob.getLocalBounds());

    knob.setActive (false);
    // Dimming is animated, so the animations are run to their end before the knob is examined.
    test::settle (harness.animations);
    // A dimmed knob lets the mouse through to whatever lies beneath it.
    EXPECT_EQ (parent.getComponentAt (kGrip.toInt()), &parent);

    harness.setPlain (param::freq, 80.0f);
    // These events go straight to the knob, bypassing the parent's hit test, so the knob itself
    // must ignore the drag as well.
    drag (50.0f);
    EXPECT_EQ (normalised(), 0.0f);

    knob.setInteractiveWhenInactive (true);
    EXPECT_EQ (parent.getComponentAt (kGrip.toInt()), &knob);
    drag (50.0f);
    // 50 of 220 pixels is about 0.227.
    EXPECT_GT (normalised(), 0.2f);

    // Brightness is weighted by alpha, because a knob drawn more transparently keeps its colours
    // and would otherwise not count as darker.
    const auto brightness = [] (const juce::Image& image)
    {
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getBrightness() * image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };
    EXPECT_LT (brightness (knob.createComponentSnapshot (knob.getLocalBounds())), 0.5 * brightness (active));
}

TEST_F (CindralKnobTest, EachDragIsOneUndoStepNamedAfterTheParameter)
{
    auto& undo = harness.processor.getUndoManager();
    // Pending changes are flushed first and the history cleared after, since a change flushed
    // later would show up as a step of its own. The same pair follows the move to 80 Hz, which
    // leaves the history with the drags alone.
    harness.processor.getParameters().copyState();
    undo.clearUndoHistory();

    harness.setPlain (param::freq, 80.0f);
    harness.processor.getParameters().copyState();
    undo.clearUndoHistory();

    for (const auto pixels : { 40.0f, 60.0f })
    {
        pointer.press (kGrip);
        // Several moves of ten pixels each make up a drag, four in the first and six in the
        // second, yet each drag has to end up as one step.
        for (float step = 10.0f; step <= pixels; step += 10.0f)
            pointer.drag (kGrip.translated (0.0f, -step));
        pointer.release (kGrip.translated (0.0f, -pixels));
        // Flushing after each release records the first drag before the second begins.
        harness.processor.getParameters().copyState();
    }

    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ({ "Frequency", "Frequency" }));
    // The drags add up to 40 + 60 pixels, about 0.455 of the range. Undoing the second returns to
    // 40 / 220, about 0.182, and undoing the first to 0.
    EXPECT_NEAR (normalised(), 100.0f / 220.0f, 1.0e-4f);

    undo.undo();
    EXPECT_NEAR (normalised(), 40.0f / 220.0f, 1.0e-4f);
    undo.undo();
    EXPECT_EQ (normalised(), 0.0f);
}

TEST_F (CindralKnobTest, AssistiveTechnologyHearsTheLabelOrElseTheParameterNameAndTheShownValue)
{
    knob.setTooltip ("Where the heat is applied.");
    harness.setPlain (param::freq, 2500.0f);

    const struct { const char* label; const char* title; } cases[] {
        { "FREQUENCY", "FREQUENCY" },
        { "", "Frequency" },
    };

    for (const auto& c : cases)
    {
        // An empty label makes the title fall back to the parameter's name. The handler is created
        // after the label is set, so each case gets a fresh one.
        knob.label = c.label;
        const auto handler = knob.createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_EQ (handler->getHelp(), "Where the heat is applied.");
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "2.50 kHz");
    }
}

TEST_F (CindralKnobTest, ArrowKeysAndAssistiveTechnologyEachMakeTheirOwnUndoStepAsOneGesture)
{
    auto& undo = harness.processor.getUndoManager();
    const auto handler = knob.createAccessibilityHandler();
    const struct { const char* name; std::function<void()> edit; } cases[] {
        { "arrow key", [this] { test::pressKey (knob, juce::KeyPress::upKey); } },
        { "value", [&handler] { handler->getValueInterface()->setValue (0.8); } },
        { "value text", [&handler] { handler->getValueInterface()->setValueAsString ("440"); } },
    };

    for (const auto& c : cases)
    {
        harness.setPlain (param::freq, 1000.0f);
        // There has to be an earlier undo step for the edit to be wrongly merged into; the value
        // to return to is therefore read after this call.
        test::openAnotherUndoStep (harness);
        const auto before = normalised();
        userChanges = 0;

        // The log is created just before the edit and goes away with the loop pass, so a gesture
        // from another case can't satisfy the check.
        test::GestureLog host (harness.processor);
        c.edit();
        EXPECT_NE (normalised(), before) << c.name;
        EXPECT_EQ (userChanges, 1) << c.name;
        EXPECT_TRUE (host.hadCompleteGesture (harness.parameter (param::freq).getParameterIndex())) << c.name;

        harness.processor.getParameters().copyState();
        EXPECT_EQ (undo.getUndoDescription(), "Frequency") << c.name;
        undo.undo();
        // Had the edit joined the earlier step, this undo would have taken that one back too and
        // gone past the value noted above.
        EXPECT_NEAR (normalised(), before, 1.0e-5f) << c.name << ": the earlier edit's step is left alone";
    }
}

} // namespace
} // namespace cindral::ui
