/*
 * Drives a button bound to a parameter by mouse, keyboard and accessibility action, and checks
 * that each route ends in the same click. The fixture counts clicks through onClick and parameter
 * changes through a listener, so a test can tell a missing click from a doubled one. Buttons
 * without a parameter are built inside the tests, to check how they name themselves and when they
 * toggle.
 */
#include "ui/controls/GlassButton.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

constexpr juce::Point<float> kInside { 50.0f, 15.0f };

/** Counts the values a parameter reports, as a host would see them. */
struct ChangeCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override {}
    int changes = 0;
};

class GlassButtonTest : public ::testing::Test
{
protected:
    GlassButtonTest()
    {
        button.setBounds (0, 0, 108, 30);
        button.onClick = [this] { ++clicks; };
        harness.parameter (param::delta).addListener (&counter);
    }

    ~GlassButtonTest() override
    {
        // The counter is destroyed before the harness, so it must leave the parameter's listener
        // list first or the parameter would keep a dangling pointer.
        harness.parameter (param::delta).removeListener (&counter);
    }

    test::EditorHarness harness;
    GlassButton button { harness.context, param::delta };
    test::Pointer pointer { button };
    ChangeCounter counter;
    int clicks = 0;
};

TEST_F (GlassButtonTest, ClickOnABoundSwitchChangesTheParameterOnceAndTheLitStateFollows)
{
    ASSERT_FALSE (button.getToggleState());

    pointer.click (kInside);

    // Exactly one: if the button answered the parameter's own change by writing it again, the
    // count would be higher.
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (harness.plain (param::delta), 1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);

    // Here the parameter changes without a click, and the button must still follow it.
    harness.setPlain (param::delta, 0.0f);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (GlassButtonTest, ReleaseOutsideDoesNotClick)
{
    pointer.press (kInside);
    // The button is 30 px high, so y = 45 lies 15 px below its bottom edge.
    pointer.release ({ 50.0f, 45.0f });

    EXPECT_EQ (clicks, 0);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (GlassButtonTest, ReturnClicksWithoutModifiers)
{
    EXPECT_FALSE (test::pressKey (button, juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (test::pressKey (button, juce::KeyPress::spaceKey));
    EXPECT_EQ (clicks, 0);

    // The refused keys come first, while the count is still zero, so the one click can only come
    // from plain Return.
    EXPECT_TRUE (test::pressKey (button, juce::KeyPress::returnKey));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (GlassButtonTest, AssistiveTechnologyHearsTheCaptionOrParameterNameOrTooltipAndTheState)
{
    GlassButton captionless (harness.context, param::scatterOn);
    captionless.setText ({});
    GlassButton roll (harness.animations);
    roll.setText ("ROLL");
    roll.showsIndicator = false;
    GlassButton settings (harness.animations);
    settings.setTooltip ("Settings");
    settings.showsIndicator = false;
    GlassButton previous (harness.animations);
    previous.setText ("<");
    previous.setTooltip ("Previous preset");
    previous.showsIndicator = false;
    GlassButton simpleMode (harness.animations);
    simpleMode.setTooltip ("Simple mode");
    simpleMode.togglesOnClick = true;
    simpleMode.showsIndicator = false;
    simpleMode.setToggleState (true);

    // The name is the caption for "ROLL", the parameter's name when the caption is empty, and the
    // tooltip when there is no caption or only "<". Buttons that hold a state, through a parameter
    // or togglesOnClick, are checkable and report ON or OFF; the others report an empty value.
    const struct { GlassButton& button; const char* title; const char* value; bool checkable; bool checked; } cases[] {
        { button, "Delta", "OFF", true, false },
        { captionless, "Scatter", "OFF", true, false },
        { roll, "ROLL", "", false, false },
        { settings, "Settings", "", false, false },
        { previous, "Previous preset", "", false, false },
        { simpleMode, "Simple mode", "ON", true, true },
    };

    for (const auto& c : cases)
    {
        const auto handler = c.button.createAccessibilityHandler();
        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button) << c.title;
        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.value) << c.title;
        EXPECT_EQ (handler->getCurrentState().isCheckable(), c.checkable) << c.title;
        EXPECT_EQ (handler->getCurrentState().isChecked(), c.checked) << c.title;
    }

    // A handler made after the change must read the new state.
    harness.setPlain (param::delta, 1.0f);
    EXPECT_EQ (button.createAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "ON");
}

TEST_F (GlassButtonTest, AccessiblePressIsTheSameClickAsTheMouseAndTheReturnKey)
{
    auto& undo = harness.processor.getUndoManager();
    // With another undo step already open, the press has to start a new one for the description
    // below to be its own.
    test::openAnotherUndoStep (harness);

    button.createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (harness.plain (param::delta), 1.0f);
    EXPECT_EQ (clicks, 1);
    // copyState first writes waiting parameter values into the state tree, where the undo manager
    // records them; without it the change might not be in the undo history yet.
    harness.processor.getParameters().copyState();
    EXPECT_EQ (undo.getUndoDescription(), "Delta") << "its own undo step";

    GlassButton simpleMode (harness.animations);
    simpleMode.togglesOnClick = true;
    // Starts false, so the check fails both when onClick runs before the flip and when it doesn't
    // run at all.
    auto stateSeenByOnClick = false;
    simpleMode.onClick = [&] { stateSeenByOnClick = simpleMode.getToggleState(); };
    simpleMode.createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_TRUE (stateSeenByOnClick) << "the state flips before onClick, as on a mouse click";
}

} // namespace
} // namespace cindral::ui
