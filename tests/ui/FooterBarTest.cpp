/*
 * Feeds gain reduction and auto gain into the processor's visual state, advances the animation
 * clock by hand at 30 ticks a second, and checks the bar by its getters, its pixels and its
 * repaint requests. A test stores an input with reduceBy, lets the meter move with tick, then
 * reads the picture back with lamps or render. The expected levels follow from the number of
 * ticks, not from real time.
 */
#include "support/ReferenceImage.h"
#include "support/SoftwarePeer.h"
#include "ui/PanelRender.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorLayout.h"
#include "ui/panels/FooterBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cindral::ui
{
namespace
{

constexpr double kTick = 1.0 / 30.0;
const juce::Rectangle<int> kAutoGainText { 140, 28, 58, 28 };

class FooterBarTest : public ::testing::Test
{
protected:
    void SetUp() override { bar.setBounds (layout::footerBar.withZeroOrigin()); }

    void reduceBy (float decibels) { harness.processor.getVisualState().gainReductionDb.store (-decibels); }

    void tick (int ticks = 1)
    {
        while (--ticks >= 0)
            harness.animations.tick (kTick);
    }

    /** Which lamps are lit, as a string from left to right: 'o' lit, 'p' the peak lamp, '.' dark. */
    juce::String lamps()
    {
        const auto image = test::renderOnPlate (bar, "OUTPUT", 1.0f);
        juce::String shown;
        for (int lamp = 0; lamp < FooterBar::kNumLamps; ++lamp)
        {
            // Shrinking the area by 2 px a side leaves out the lamp's edge. Warmth above 150
            // counts as lit, 61 to 150 as the peak, anything less as dark.
            const auto warmth = test::warmest (image, FooterBar::lampArea (lamp).reduced (2.0f).toNearestInt());
            shown << (warmth > 150 ? "o" : warmth > 60 ? "p" : ".");
        }
        return shown;
    }

    juce::Image render (float scale) { return test::renderOnPlate (bar, "OUTPUT", scale); }

    test::EditorHarness harness;
    FooterBar bar { harness.context, harness.processor.getVisualState() };
};

TEST_F (FooterBarTest, ABurstLightsFiveLampsThenFallsWhileThePeakHoldsAndDrops)
{
    EXPECT_EQ (lamps(), "..........");

    reduceBy (12.0f);
    int ticks = 0;
    // The cap of 30 ends the loop if the pattern never appears; the check after it then fails.
    while (lamps() != ".....ooooo" && ticks < 30)
    {
        tick();
        ++ticks;
    }
    EXPECT_LE (ticks, 6) << "a 12 dB burst shows within a few ticks";
    tick (30);
    // 12 dB is half the scale, 0.5, so five of the ten lamps light, counted from the right.
    EXPECT_EQ (lamps(), ".....ooooo");
    EXPECT_NEAR (bar.getGainReductionLevel(), 0.5f, 1.0e-4f);

    reduceBy (0.0f);
    const auto released = [] (double seconds) { return 0.5f * (float) std::exp (-seconds / 0.42); };
    tick (15);
    EXPECT_NEAR (bar.getGainReductionLevel(), released (0.5), 1.0e-3f) << "the 0.42 s release";
    EXPECT_FLOAT_EQ (bar.getGainReductionPeak(), 0.5f);
    // At 0.5 s the level is about 0.152, enough for one lamp of 0.1 but not a second. The peak
    // still stands at 0.5, on the fifth lamp from the right.
    EXPECT_EQ (lamps(), ".....p...o");

    tick (20); // 1.17 s: still held
    EXPECT_FLOAT_EQ (bar.getGainReductionPeak(), 0.5f);

    tick (6); // 1.37 s: held 1.2 s, then falling a full scale per 0.6 s
    // 0.5 - 0.17 / 0.6 is about 0.217, the second lamp from the right. The peak moves in whole
    // ticks, so the tolerance is one and a half ticks of fall, about 0.083.
    EXPECT_NEAR (bar.getGainReductionPeak(), 0.5f - (1.37f - 1.2f) / 0.6f, 1.5f * (float) kTick / 0.6f);
    EXPECT_EQ (lamps(), "........p.");

    // Six more ticks would take an unlimited peak below zero: 0.5 - 0.367 / 0.6 is about -0.11.
    tick (6);
    EXPECT_FLOAT_EQ (bar.getGainReductionPeak(), bar.getGainReductionLevel()) << "the peak never falls below the level";
    EXPECT_EQ (lamps(), "..........");
}

TEST_F (FooterBarTest, AutoGainShowsTheGainItAppliesOnlyWhileOn)
{
    harness.processor.getVisualState().autoGainDb.store (1.5f);

    const struct { bool on; const char* text; bool ember; } cases[] { { false, "--", false }, { true, "+1.5 dB", true } };
    for (const auto& c : cases)
    {
        harness.setPlain (param::autoGain, c.on ? 1.0f : 0.0f);
        EXPECT_EQ (bar.getAutoGainText(), c.text);

        const auto readout = test::renderOnPlate (bar, "OUTPUT", 1.0f);
        EXPECT_EQ (test::warmest (readout, kAutoGainText) > 120, c.ember) << c.text;
    }

    // Read straight after the store, with no tick between, so the text must come from the current
    // value; one decimal turns -2.04 into -2.0.
    harness.processor.getVisualState().autoGainDb.store (-2.04f);
    EXPECT_EQ (bar.getAutoGainText(), "-2.0 dB");
}

// The bar repaints only its moving parts; after every tick what it shows must equal a full paint.
TEST_F (FooterBarTest, TicksRepaintTheMeterWhileItMovesAndTheGainBoxWhenItsTextChanges)
{
    test::settle (harness.animations);
    cindral::test::SoftwarePeer peer (bar);
    peer.paintPending();

    tick (30);
    EXPECT_TRUE (peer.getPendingArea().isEmpty()) << "no reduction, nothing moves";

    reduceBy (6.0f);
    for (int t = 0; t < 30; ++t)
    {
        tick();
        if (t == 0)
            EXPECT_FALSE (peer.getPendingArea().isEmpty()) << "the meter moves";
        ASSERT_TRUE (peer.paintPendingAndMatchAFullPaint()) << "tick " << t;
    }

    // Lamps light every 2.4 dB: a level moving within one lamp's step shows nothing new.
    reduceBy (6.8f);
    // 6 dB is 2.5 steps and 6.8 dB about 2.83, so two lamps stay lit. Nothing is painted during
    // these ticks, so a single needless repaint would still be pending at the end.
    tick (30);
    EXPECT_TRUE (peer.getPendingArea().isEmpty());

    // With the switch off the box reads "--" at any gain, and the new gain would change nothing.
    ASSERT_TRUE (bar.getAutoGainSwitch().getToggleState());
    harness.processor.getVisualState().autoGainDb.store (0.8f);
    tick();
    EXPECT_FALSE (peer.getPendingArea().isEmpty()) << "the gain box shows its new text";
    EXPECT_TRUE (peer.paintPendingAndMatchAFullPaint());
}

TEST_F (FooterBarTest, LooksFinishedIdleActiveAndHovered)
{
    harness.setPlain (param::autoGain, 0.0f);
    tick (15);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "footer-bar-idle-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (2.0f), "footer-bar-idle-2x"));

    harness.setPlain (param::autoGain, 1.0f);
    harness.setPlain (param::output, -3.5f);
    harness.processor.getVisualState().autoGainDb.store (1.5f);
    reduceBy (16.0f);
    tick (30);
    reduceBy (7.0f);
    // 12 ticks are 0.4 s, less than the 1.2 s hold, so the peak still stands at 16 dB while the
    // level falls towards 7 dB.
    tick (12);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "footer-bar-active-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (2.0f), "footer-bar-active-2x"));

    auto& knob = bar.getOutputKnob();
    knob.mouseEnter (test::Pointer (knob).event ({ 22.0f, 22.0f }, {}));
    tick (15);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "footer-bar-hovered-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (2.0f), "footer-bar-hovered-2x"));
}

} // namespace
} // namespace cindral::ui
