/*
 * Drives one choice control in its stepper, dropdown and segmented styles through simulated mouse,
 * keyboard and accessibility input. Each test builds a strip bound to a parameter of a shared
 * harness, acts on it and reads back the index, the parameter value or the open menu. Tests that
 * open a menu dismiss it and then run the message loop before the strip goes away.
 */
#include "ui/controls/ChoiceStrip.h"
#include "ui/design/CindralLookAndFeel.h"
#include "support/ProcessorHarness.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

constexpr float kWidth = 240.0f;
constexpr float kMiddle = 20.0f;

class ChoiceStripTest : public ::testing::Test
{
protected:
    // The caller's strip is a local of the test body, so it is destroyed before the harness whose
    // context it was given.
    std::unique_ptr<ChoiceStrip> makeStrip (int parameterIndex, ChoiceStrip::Style style)
    {
        auto strip = std::make_unique<ChoiceStrip> (harness.context, parameterIndex, style);
        strip->setBounds (0, 0, (int) kWidth, 40);
        return strip;
    }

    test::EditorHarness harness;
};

TEST_F (ChoiceStripTest, StepperWrapsWithArrowsButTheWheelStopsAtTheEnds)
{
    auto strip = makeStrip (param::pitchMode, ChoiceStrip::Style::Stepper);
    test::Pointer pointer (*strip);
    // The last index is taken from the parameter's own choice list, so adding a choice does not
    // break the test.
    const auto last = getChoiceList (kParamSpecs[param::pitchMode].choiceList).size() - 1;

    strip->setIndex (last);
    // Ten pixels from the right edge lies on the forward arrow, and ten from the left edge, used
    // further down, on the backward one.
    pointer.click ({ kWidth - 10.0f, kMiddle });
    EXPECT_EQ (strip->getIndex(), 0);

    strip->setIndex (last);
    EXPECT_TRUE (test::pressKey (*strip, juce::KeyPress::rightKey));
    EXPECT_EQ (strip->getIndex(), 0);

    EXPECT_TRUE (test::pressKey (*strip, juce::KeyPress::leftKey));
    EXPECT_EQ (strip->getIndex(), last);

    // Turning the wheel up moves forward, so at the last item there is nowhere to go, and the same
    // holds for turning it down at the first.
    pointer.wheel ({ kWidth * 0.5f, kMiddle }, 1.0f);
    EXPECT_EQ (strip->getIndex(), last);

    strip->setIndex (0);
    pointer.wheel ({ kWidth * 0.5f, kMiddle }, -1.0f);
    EXPECT_EQ (strip->getIndex(), 0);

    // A click between the arrows changes nothing.
    pointer.click ({ kWidth * 0.5f, kMiddle });
    EXPECT_EQ (strip->getIndex(), 0);
    pointer.click ({ 10.0f, kMiddle });
    EXPECT_EQ (strip->getIndex(), last);
}

TEST_F (ChoiceStripTest, DisabledDropdownDoesNotOpen)
{
    auto strip = makeStrip (param::drivePlace, ChoiceStrip::Style::Dropdown);
    test::Pointer pointer (*strip);

    strip->enabled = false;
    pointer.press ({ kWidth * 0.5f, kMiddle });
    // The return value tells whether a menu was open, so this one call both checks and cleans up.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

    strip->enabled = true;
    pointer.press ({ kWidth * 0.5f, kMiddle });
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // A dismissed menu finishes through queued messages, so they are delivered while the strip
    // still exists.
    cindral::test::runMessageLoop();
}

// The drop-down's menu wears the product's look, as the preset menu does, not the framework's.
TEST_F (ChoiceStripTest, TheDropdownMenuWearsTheProductsLook)
{
    auto strip = makeStrip (param::drivePlace, ChoiceStrip::Style::Dropdown);
    strip->showDropdown();

    auto& desktop = juce::Desktop::getInstance();
    juce::Component* menu = nullptr;
    // JUCE shows a popup menu as a desktop window of its own named "menu", so it is searched for
    // among the desktop's components and not among the strip's children.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i)->getName() == "menu")
            menu = desktop.getComponent (i);

    ASSERT_NE (menu, nullptr);
    EXPECT_NE (dynamic_cast<CindralLookAndFeel*> (&menu->getLookAndFeel()), nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    cindral::test::runMessageLoop();
}

TEST_F (ChoiceStripTest, SegmentedClicksSelectTheSegmentUnderThePointer)
{
    auto strip = makeStrip (param::drivePlace, ChoiceStrip::Style::Segmented);
    test::Pointer pointer (*strip);
    // The flag that keeps a dropdown shut does not stop a segmented row from taking clicks.
    strip->enabled = false;

    for (const auto segment : { 2, 0, 1 })
    {
        // Three segments of 80 pixels each: segment 2 is clicked at its centre, x = 200, segment 0
        // at 40 and segment 1 at 120. The order is mixed so that each click has to move the
        // selection from the one before.
        pointer.click ({ kWidth / 3.0f * ((float) segment + 0.5f), kMiddle });
        EXPECT_EQ (strip->getIndex(), segment);
        EXPECT_EQ (harness.plain (param::drivePlace), (float) segment);
    }
}

TEST_F (ChoiceStripTest, AssistiveTechnologyReadsTheShownChoiceAndSetsOneByNameAsItsOwnUndoStep)
{
    auto strip = makeStrip (param::drivePlace, ChoiceStrip::Style::Dropdown);
    strip->setTooltip ("Which part of the stereo image gets roasted.");
    const auto handler = strip->createAccessibilityHandler();
    // The value interface belongs to the handler, so the handler has to stay alive as long as this
    // reference is used.
    auto& value = *handler->getValueInterface();

    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    EXPECT_EQ (handler->getTitle(), "Drive");
    EXPECT_EQ (handler->getHelp(), "Which part of the stereo image gets roasted.");
    EXPECT_EQ (value.getCurrentValueAsString(), "Stereo");

    test::openAnotherUndoStep (harness);
    // Upper and lower case do not matter when a choice is named.
    value.setValueAsString ("side");
    EXPECT_EQ (strip->getIndex(), 2);
    EXPECT_EQ (value.getCurrentValueAsString(), "Side");
    // The parameter tree passes changes on to its state, and so to the undo manager, with a delay;
    // copyState flushes them so that the description can be read at once.
    harness.processor.getParameters().copyState();
    EXPECT_EQ (harness.processor.getUndoManager().getUndoDescription(), "Drive");

    // The text begins with the valid name Side, so this also shows that a matching start is not
    // enough.
    value.setValueAsString ("Sideways");
    EXPECT_EQ (strip->getIndex(), 2) << "a text that names no choice changes nothing";

    // A display text set by the owner takes the place of the choice's name for assistive
    // technology too.
    strip->displayText = [] { return juce::String ("2.0H"); };
    EXPECT_EQ (value.getCurrentValueAsString(), "2.0H") << "what the strip shows";
}

TEST_F (ChoiceStripTest, AccessiblePressOpensADropdownAndStepsARow)
{
    auto dropdown = makeStrip (param::drivePlace, ChoiceStrip::Style::Dropdown);
    dropdown->createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    cindral::test::runMessageLoop();

    auto row = makeStrip (param::oversample, ChoiceStrip::Style::Segmented);
    const auto handler = row->createAccessibilityHandler();
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    // The row starts on the middle one of its three items, so one press reaches index 2 and the
    // next one wraps.
    EXPECT_EQ (row->getIndex(), 2);
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (row->getIndex(), 0) << "past the last item to the first";
}

} // namespace
} // namespace cindral::ui
