/*
 * Tests a stereo meter panel by writing correlation and signal presence straight into the
 * processor's visual state, so no audio is played. Ticking the harness's animations moves the
 * shown values towards the new ones; the tests then read the bar's geometry, the readouts or
 * rendered pixels. A feed without a run after it leaves the old picture in place.
 */
#include "support/ReferenceImage.h"
#include "support/SoftwarePeer.h"
#include "ui/PanelRender.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorLayout.h"
#include "ui/panels/StereoPanel.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

constexpr double kTick = 1.0 / 30.0;
// The bar's room on either side of the centre at x 140, in panel pixels at scale 1. The left area
// ends at 20 + 116 = 136 and the right one starts at 144, which keeps the centre mark out of both.
const juce::Rectangle<int> kLeftOfCentre { 20, 102, 116, 4 };
const juce::Rectangle<int> kRightOfCentre { 144, 102, 116, 4 };

class StereoPanelTest : public ::testing::Test
{
protected:
    void SetUp() override { panel.setBounds (layout::stereoPanel.withZeroOrigin()); }

    void feed (float correlation, bool signal)
    {
        visualState().correlation.store (correlation);
        visualState().hasSignal.store (signal);
    }

    /** Ticks the clock for a time, in the editor's 30 ticks a second. */
    void run (double seconds)
    {
        // Rounding keeps the count exact where the division may not be: 0.5 s gives 15 ticks, a
        // single kTick gives 1.
        for (auto ticks = juce::roundToInt (seconds / kTick); --ticks >= 0;)
            harness.animations.tick (kTick);
    }

    VisualState& visualState() { return harness.processor.getVisualState(); }
    juce::Image render (float scale) { return test::renderOnPlate (panel, "STEREO", scale); }

    test::EditorHarness harness;
    StereoPanel panel { harness.context, harness.processor.getVisualState() };
};

// The cases sit on the edges: a width of 100.4 rounds to 100 % and stays unlit, 101 lights; bass
// mono is off at 19 and on at 20. The pixel check compares two truths, so it catches a lit text
// that should be dark as well as the reverse.
TEST_F (StereoPanelTest, ReadoutsLightOnlyWhenTheyChangeTheSound)
{
    const struct { int parameter; float value; const char* text; bool active; juce::Rectangle<int> textArea; } cases[] {
        { param::width, 100.0f, "100 %", false, { 70, 57, 56, 26 } },
        { param::width, 100.4f, "100 %", false, { 70, 57, 56, 26 } },
        { param::width, 101.0f, "101 %", true, { 70, 57, 56, 26 } },
        { param::bassMono, 19.0f, "OFF", false, { 198, 57, 60, 26 } },
        { param::bassMono, 20.0f, "20 Hz", true, { 198, 57, 60, 26 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value) + " " + c.text);
        harness.setPlain (c.parameter, c.value);

        const auto readout = c.parameter == param::width ? panel.widthReadout() : panel.bassMonoReadout();
        EXPECT_EQ (readout.text, c.text);
        EXPECT_EQ (readout.active, c.active);
        EXPECT_EQ (test::warmest (render (1.0f), c.textArea) > 120, c.active);
    }
}

TEST_F (StereoPanelTest, WithoutSignalTheBarFadesAndOnlyTheCentreMarkAndADimScaleRemain)
{
    feed (0.8f, true);
    run (0.5);
    ASSERT_FALSE (panel.correlationBar().isEmpty());
    const auto withSignal = render (1.0f);
    EXPECT_GT (test::warmest (withSignal, kRightOfCentre), 120) << "an ember bar right of the centre";

    // Full correlation without signal: the bar has to vanish because of the silence, not because
    // the value is small.
    feed (1.0f, false);
    run (0.5);
    EXPECT_FLOAT_EQ (panel.getShownSignal(), 0.0f);
    EXPECT_TRUE (panel.correlationBar().isEmpty());

    const auto silent = render (1.0f);
    EXPECT_LT (test::warmest (silent, kRightOfCentre), 40);
    EXPECT_LT (test::warmest (silent, kLeftOfCentre), 40);
    EXPECT_GT (test::brightest (silent, { 139, 101, 2, 6 }), 40) << "the centre mark stays";

    const juce::Rectangle<int> scale { 16, 110, 248, 8 };
    EXPECT_LT (test::brightest (silent, scale), test::brightest (withSignal, scale) - 20) << "the scale dims";
}

TEST_F (StereoPanelTest, NegativeCorrelationIsAWarningBarLeftOfTheCentre)
{
    feed (-0.5f, true);
    run (0.5);

    EXPECT_FLOAT_EQ (panel.getShownCorrelation(), -0.5f);
    const auto bar = panel.correlationBar();
    // Half of the 122 pixels on one side gives 61, so the bar runs from x 79 to the centre at 140.
    EXPECT_FLOAT_EQ (bar.getWidth(), 0.5f * (124.0f - 2.0f));
    EXPECT_FLOAT_EQ (bar.getRight(), 140.0f);

    const auto image = render (1.0f);
    const auto warning = image.getPixelAt (juce::roundToInt (bar.getCentreX()), 104);
    EXPECT_GT (warning.getRed(), 200);
    EXPECT_GT (warning.getGreen(), 150) << "the warning yellow, not ember";
    EXPECT_LT (test::warmest (image, kRightOfCentre), 40);
}

// The meter repaints only itself; after every tick what the panel shows must equal a full paint.
TEST_F (StereoPanelTest, TheMeterRepaintsOnlyWhileItMovesAndLeavesWhatAFullPaintShows)
{
    test::settle (harness.animations);
    cindral::test::SoftwarePeer peer (panel);
    peer.paintPending();

    feed (-0.3f, true);
    for (int t = 0; t < 30; ++t)
    {
        run (kTick);
        if (t == 0)
            EXPECT_FALSE (peer.getPendingArea().isEmpty()) << "the meter moves";
        // Each tick's partial paint is compared at once, so a trail left by one step cannot be
        // covered up by a later one.
        ASSERT_TRUE (peer.paintPendingAndMatchAFullPaint()) << "tick " << t;
    }

    run (1.0);
    EXPECT_TRUE (peer.getPendingArea().isEmpty()) << "a steady correlation asks for nothing";
}

TEST_F (StereoPanelTest, LooksFinishedIdleActiveAndHovered)
{
    run (0.5);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "stereo-panel-idle-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (2.0f), "stereo-panel-idle-2x"));

    harness.setPlain (param::width, 140.0f);
    harness.setPlain (param::bassMono, 120.0f);
    feed (0.62f, true);
    run (0.5);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "stereo-panel-active-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (2.0f), "stereo-panel-active-2x"));

    feed (-0.45f, true);
    auto& knob = panel.getBassMonoKnob();
    // The hover goes to the knob itself, after the values are set, so the last images combine it
    // with the negative bar.
    knob.mouseEnter (test::Pointer (knob).event ({ 22.0f, 22.0f }, {}));
    run (0.5);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "stereo-panel-hovered-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (2.0f), "stereo-panel-hovered-2x"));
}

} // namespace
} // namespace cindral::ui
