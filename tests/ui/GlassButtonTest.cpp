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

    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (harness.plain (param::delta), 1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);

    harness.setPlain (param::delta, 0.0f);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (GlassButtonTest, ReleaseOutsideDoesNotClick)
{
    pointer.press (kInside);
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

    EXPECT_TRUE (test::pressKey (button, juce::KeyPress::returnKey));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());
}

} // namespace
} // namespace cindral::ui
