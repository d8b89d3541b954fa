/*
 * Checks the LFO panel by setting parameters and the LFO phase, advancing the animation clock by
 * hand, and reading back texts, pixels and repaint areas. Parameter values reach the panel through
 * the harness, and knob drags go the other way, from the panel to the parameters. Most pixel
 * checks render at 2x, so areas in panel coordinates are doubled before they are compared. The
 * render helper settles the animations first, which advances the clock, so a test that counts
 * repaints must do its counting before it renders.
 */
#include "engine/ModulationLfo.h"
#include "support/ReferenceImage.h"
#include "support/SoftwarePeer.h"
#include "ui/PanelRender.h"
#include "ui/UiTestSupport.h"
#include "ui/design/DesignTokens.h"
#include "ui/editor/EditorLayout.h"
#include "ui/panels/LfoPanel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace cindral::ui
{
namespace
{

constexpr double kTick = 1.0 / 30.0;

/** The panel, recording every area the clock asks it to repaint. */
struct RecordingLfoPanel : LfoPanel
{
    using LfoPanel::LfoPanel;

    // Passes the panel's own answer on unchanged, so recording doesn't alter what gets repainted.
    juce::Rectangle<int> getRepaintArea() override
    {
        const auto area = LfoPanel::getRepaintArea();
        repaintAreas.push_back (area);
        return area;
    }

    std::vector<juce::Rectangle<int>> repaintAreas;
};

struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    // Counts both ends apart, so a gesture that was begun but never ended shows up as unequal
    // totals.
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
    int begun = 0;
    int ended = 0;
};

bool isEmber400 (juce::Colour c)
{
    // The green limit of 165 also keeps out the ember300 playhead dot, whose green is expected
    // above 170, so the dot isn't mistaken for the curve.
    return c.getRed() > 225 && c.getGreen() > 110 && c.getGreen() < 165 && c.getBlue() < 95;
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, bool (*matches) (juce::Colour))
{
    auto count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    auto sum = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    // The area must not be empty, as the sum is divided by its pixel count.
    return sum / (float) (area.getWidth() * area.getHeight());
}

/** The panel at its size in the editor, with the clock advanced by hand. */
class LfoPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.setBounds (layout::lfoPanel.withZeroOrigin());
        panel.setVisible (true);
        // Runs after the bounds and visibility are set, so that animations they start are over
        // before a test begins.
        test::settle (harness.animations);
    }

    /** The panel over its module plate, as the editor shows it, after its tweens settled. */
    juce::Image render (float scale)
    {
        test::settle (harness.animations);
        return test::renderOnPlate (panel, {}, scale);
    }

    /** Drags a knob vertically by `pixels` (up is positive) as one gesture. */
    static void turn (juce::Component& knob, float pixels)
    {
        test::Pointer pointer (knob);
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        pointer.press (centre);
        // Both positions are measured from the press point, not from each other: for 40 px the
        // pointer goes to 20 px and then 40 px above it. Screen y grows downwards, hence the
        // minus.
        pointer.drag (centre.translated (0.0f, -pixels * 0.5f));
        pointer.drag (centre.translated (0.0f, -pixels));
        pointer.release (centre.translated (0.0f, -pixels));
    }

    void showPhase (float phase)
    {
        harness.processor.getVisualState().lfoPhase.store (phase);
        harness.animations.tick (kTick);
    }

    /** The topmost curve pixel in a column of the preview, in the panel's coordinates at 2x. */
    std::optional<int> curveY (const juce::Image& image2x, float previewFraction)
    {
        // The fraction spans both cycles: 0.25 is the middle of the first and 0.75 the middle of
        // the second. The preview starts at x = 32 and is 776 px wide at 2x, so 0.25 reads column
        // 226.
        const auto preview = panel.getPreviewArea() * 2;
        const auto x = preview.getX() + juce::roundToInt (previewFraction * (float) preview.getWidth());
        for (int y = preview.getY(); y < preview.getBottom(); ++y)
            if (isEmber400 (image2x.getPixelAt (x, y)))
                return y;
        // Also the result when all destinations are off, since the curve is then steel and has no
        // ember pixel; tests that trace the curve switch one on first.
        return std::nullopt;
    }

    test::EditorHarness harness;
    RecordingLfoPanel panel { harness.context, harness.processor.getVisualState() };
};

TEST_F (LfoPanelTest, RateStripShowsNoteLengthsWithTheirDivisionOrTheFreeRate)
{
    // Divisions 0, 1 and 2 are straight, triplet and dotted and ignore the Hz value; 3 shows the
    // free rate and ignores the note index. The free rate drops decimals as it grows, from 3.37 to
    // 12.3 to 40.
    const struct { int rate; int division; float hz; const char* text; } cases[] {
        { 6, 0, 2.0f, "1/8" },
        { 6, 1, 2.0f, "1/8T" },
        { 6, 2, 2.0f, "1/8." },
        { 0, 0, 2.0f, "8B" },
        { 3, 1, 2.0f, "1BT" },
        { 6, 3, 2.0f, "2.00 Hz" },
        { 6, 3, 0.01f, "0.01 Hz" },
        { 6, 3, 3.37f, "3.37 Hz" },
        { 6, 3, 12.3f, "12.3 Hz" },
        { 6, 3, 40.0f, "40 Hz" },
    };

    for (const auto& c : cases)
    {
        harness.setPlain (param::lfoRate, (float) c.rate);
        harness.setPlain (param::lfoDiv, (float) c.division);
        harness.setPlain (param::lfoRateHz, c.hz);
        EXPECT_EQ (panel.getRateStrip().displayText(), c.text) << c.rate << " " << c.division << " " << c.hz;
    }

    // These are the longer names: "1 Bar" where the strip has "1B". The free division has no
    // suffix of its own and gives the plain note name.
    EXPECT_EQ (lfoRate::itemText (3, ModulationLfo::straight), "1 Bar");
    EXPECT_EQ (lfoRate::itemText (7, ModulationLfo::triplet), "1/16T");
    EXPECT_EQ (lfoRate::itemText (0, ModulationLfo::freeRunning), "8 Bars");
    EXPECT_EQ (lfoRate::displayText (42, ModulationLfo::dotted, 0.0f), "1/64.") << "an index out of range is clamped";
}

TEST_F (LfoPanelTest, FreeDivisionSwapsTheRateKnobsAndKeepsTheDropDownShut)
{
    auto& strip = panel.getRateStrip();
    const auto stripCentre = strip.getLocalBounds().getCentre().toFloat();

    harness.setPlain (param::lfoRateHz, 2.0f);
    harness.setPlain (param::lfoDiv, 3.0f);
    EXPECT_TRUE (panel.getFreeRateKnob().isVisible());
    EXPECT_FALSE (panel.getSyncRateKnob().isVisible());
    EXPECT_EQ (panel.getFreeRateKnob().getBounds(), juce::Rectangle<int> (16, 48, 44, 44));
    EXPECT_EQ (strip.displayText(), "2.00 Hz");
    EXPECT_EQ (strip.getTooltip(), "Rate in Hz. Turn the dial to set it.");
    test::Pointer (strip).click (stripCentre);
    // dismissAllActiveMenus returns whether a menu was open, so it serves as the check and also
    // closes the menu the second click opens.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no note lengths to pick while free";

    harness.setPlain (param::lfoDiv, 0.0f);
    EXPECT_TRUE (panel.getSyncRateKnob().isVisible());
    EXPECT_FALSE (panel.getFreeRateKnob().isVisible());
    // The test never sets the note index, so 1/4 is the value the panel starts with, kept through
    // the switch to free and back.
    EXPECT_EQ (strip.displayText(), "1/4");
    EXPECT_EQ (strip.getTooltip(), "Cycle length, in bars or note divisions.");
    test::Pointer (strip).click (stripCentre);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (LfoPanelTest, VolumeDepthFromZeroSwitchesVolumeOnAndBackToZeroOffButAutomationNeverDoes)
{
    auto& depthKnob = panel.getDepthKnob (LfoPanel::volume);
    auto& volumeOn = harness.parameter (param::lfoVolOn);
    // The label's area in panel coordinates, doubled to match the 2x renders.
    const auto label = juce::Rectangle<int> (16 + 97, 222, 91, 12) * 2;
    harness.setPlain (param::lfoVolDepth, 0.0f);
    ASSERT_EQ (harness.plain (param::lfoVolOn), 0.0f);
    EXPECT_EQ (countPixels (render (2.0f), label, isEmber400), 0);

    GestureCounter gestures;
    // Added after the setup so that it counts from the first drag. The checks from here on are
    // EXPECT, not ASSERT, so the test always gets to removeListener before the local counter goes
    // away.
    volumeOn.addListener (&gestures);

    turn (depthKnob, 40.0f);
    EXPECT_GT (harness.plain (param::lfoVolDepth), 0.0f);
    EXPECT_EQ (harness.plain (param::lfoVolOn), 1.0f);
    EXPECT_GT (countPixels (render (2.0f), label, isEmber400), 20) << "the VOLUME label lights";
    turn (depthKnob, 30.0f);
    EXPECT_EQ (gestures.begun, 1) << "already on: the switch is left alone";

    // Far more than the knob's travel from here, so the depth stops at exactly zero, the value
    // that switches the destination off.
    turn (depthKnob, -400.0f);
    EXPECT_EQ (harness.plain (param::lfoVolDepth), 0.0f);
    EXPECT_EQ (harness.plain (param::lfoVolOn), 0.0f);
    EXPECT_EQ (gestures.begun, 2);
    // Two complete gestures in all: one for switching on, one for switching off.
    EXPECT_EQ (gestures.ended, 2);

    // setPlain changes the depth without a drag on the knob. The switch must stay as it is in both
    // directions, and the gesture count must stay at two.
    harness.setPlain (param::lfoVolDepth, 70.0f);
    EXPECT_EQ (harness.plain (param::lfoVolOn), 0.0f) << "automation up from zero";
    harness.setPlain (param::lfoVolOn, 1.0f);
    harness.setPlain (param::lfoVolDepth, 0.0f);
    EXPECT_EQ (harness.plain (param::lfoVolOn), 1.0f) << "automation down to zero";
    EXPECT_EQ (gestures.begun, 2);

    volumeOn.removeListener (&gestures);
}

TEST_F (LfoPanelTest, ASwitchedOffDestinationDimsItsDepthKnobWhichStillTakesTheMouse)
{
    auto& depthKnob = panel.getDepthKnob (LfoPanel::pan);
    const auto knobPixels = depthKnob.getBounds() * 2;

    harness.setPlain (param::lfoPanOn, 1.0f);
    const auto litBrightness = meanBrightness (render (2.0f), knobPixels);
    harness.setPlain (param::lfoPanOn, 0.0f);
    const auto dimBrightness = meanBrightness (render (2.0f), knobPixels);
    // The knob's whole rectangle is averaged, including any plate around the dial, so the limit
    // asks for a drop of at least 15 percent over all of it.
    EXPECT_LT (dimBrightness, litBrightness * 0.85f);

    // The dimming is only a look: the knob must still be the component found under the mouse.
    EXPECT_EQ (panel.getComponentAt (depthKnob.getBounds().getCentre()), &depthKnob);
    const auto before = harness.plain (param::lfoPanDepth);
    turn (depthKnob, 30.0f);
    EXPECT_GT (harness.plain (param::lfoPanDepth), before);
}

TEST_F (LfoPanelTest, PreviewIsSteelWithEveryDestinationOffAndEmberWithOneOn)
{
    const auto preview = panel.getPreviewArea() * 2;
    EXPECT_EQ (panel.getPreviewArea(), juce::Rectangle<int> (16, 126, 388, 72));

    EXPECT_EQ (countPixels (render (2.0f), preview, isEmber400), 0);

    harness.setPlain (param::lfoZovazOn, 1.0f);
    // The preview is 776 columns wide at 2x, so more than 1000 ember pixels means more than one
    // per column on average: a line across the preview, not a few stray dots.
    EXPECT_GT (countPixels (render (2.0f), preview, isEmber400), 1000);
}

// The preview draws two cycles of the shape the LFO plays: at phases away from the jumps, the
// curve lies where the waveform puts it, in the first cycle and the second.
TEST_F (LfoPanelTest, ThePreviewDrawsTheShapeTheLfoPlaysInBothCycles)
{
    // Any one destination makes the curve ember, which curveY needs to find it.
    harness.setPlain (param::lfoFreqOn, 1.0f);
    const auto preview = panel.getPreviewArea() * 2;
    const auto mid = (float) preview.getCentreY();
    // At 2x the preview is 144 px high with its middle at y = 324, so the amplitude is 64.8 px and
    // a waveform value of 1 is expected at y = 259.2.
    const auto amplitude = (float) preview.getHeight() * 0.45f;

    for (const auto shape : { ModulationLfo::sine, ModulationLfo::triangle, ModulationLfo::sawUp, ModulationLfo::sawDown,
                              ModulationLfo::square, ModulationLfo::sampleAndHold })
    {
        harness.setPlain (param::lfoShape, (float) shape);
        const auto image = render (2.0f);
        for (const auto cycle : { 0, 1 })
            for (const auto phase : { 0.1f, 0.3f, 0.45f, 0.6f, 0.85f })
            {
                // Phase 0.3 of the second cycle, for example, is (1 + 0.3) * 0.5 = 0.65 of the
                // preview's width.
                const auto y = curveY (image, ((float) cycle + phase) * 0.5f);
                ASSERT_TRUE (y.has_value()) << "shape " << shape << ", cycle " << cycle << ", phase " << phase;
                const auto expected = mid - ModulationLfo::waveform (shape, phase, cycle) * amplitude;
                // curveY finds the top edge of the line, not its middle, so the tolerance has to
                // cover part of the line's thickness: 4 px here, 2 px in the panel.
                EXPECT_NEAR ((float) *y, expected, 4.0f) << "shape " << shape << ", cycle " << cycle << ", phase " << phase;
            }
    }

    // The shape is still sample and hold, the last one in the loop. Each fraction is the middle of
    // a cycle, so equal heights would mean that the second cycle repeats the first one's level.
    const auto image = render (2.0f);
    EXPECT_GT (std::abs (*curveY (image, 0.25f) - *curveY (image, 0.75f)), 4) << "two different held levels";
}

TEST_F (LfoPanelTest, PlayheadRepaintsOnlyTheColumnsItLeavesAndEntersAndOnlyWhenThePhaseMoved)
{
    const auto preview = panel.getPreviewArea();
    // A phase from 0 to 1 crosses only the first of the two cycles, hence the half: phase 0.5 lies
    // at 16 + 97 = 113.
    const auto playheadX = [&preview] (float phase) { return preview.getX() + juce::roundToInt (phase * 0.5f * (float) preview.getWidth()); };

    showPhase (0.0f);
    cindral::test::SoftwarePeer peer (panel);
    peer.paintPending();
    // Drops what was recorded up to the first paint, so that entry n - 1 belongs to tick n.
    panel.repaintAreas.clear();
    for (int tick = 1; tick <= 30; ++tick)
    {
        // Dividing by 31 keeps the last phase below 1, so the playhead never wraps. Each tick
        // moves it about 6.3 px.
        showPhase ((float) tick / 31.0f);
        ASSERT_TRUE (peer.paintPendingAndMatchAFullPaint()) << "tick " << tick;
    }

    // An ASSERT, because the loop below indexes the list by tick.
    ASSERT_EQ (panel.repaintAreas.size(), 30u);
    for (int tick = 1; tick <= 30; ++tick)
    {
        const auto& area = panel.repaintAreas[(size_t) tick - 1];
        EXPECT_TRUE (preview.expanded (5, 2).contains (area)) << area.toString(); // the dot stands out 3 px past the ends
        // 388 / 8 gives 48 px: room for one step and the dot, but far from the whole preview.
        EXPECT_LT (area.getWidth(), preview.getWidth() / 8) << area.toString();
        EXPECT_EQ (area.getHeight(), preview.getHeight() + 4);
        // The area must hold the old column as well as the new one, or the old playhead would stay
        // on screen.
        for (const auto phase : { (float) (tick - 1) / 31.0f, (float) tick / 31.0f })
            EXPECT_TRUE (area.contains (playheadX (phase), preview.getCentreY())) << "tick " << tick << ", phase " << phase;
    }

    panel.repaintAreas.clear();
    // The same phase as in the last tick above, so the clock must not even ask for an area.
    for (int tick = 0; tick < 30; ++tick)
        showPhase (30.0f / 31.0f);
    EXPECT_TRUE (panel.repaintAreas.empty());

    showPhase (0.5f);
    const auto image = render (2.0f);
    const juce::Point<int> dot { preview.getX() + preview.getWidth() / 4, preview.getCentreY() };
    // All destinations are off here and the curve is steel, so an orange pixel at this point can
    // only be the playhead's dot.
    const auto colour = image.getPixelAt (dot.x * 2, dot.y * 2);
    EXPECT_GT (colour.getRed(), 240);
    EXPECT_GT (colour.getGreen(), 170) << "the ember300 dot on the curve at half a cycle";
}

TEST_F (LfoPanelTest, LooksFinishedIdlePlayingAndHovered)
{
    for (const auto scale : { 1.0f, 2.0f })
        EXPECT_TRUE (cindral::test::matchesReferenceImage (render (scale), "lfo-idle-" + juce::String ((int) scale) + "x"));

    harness.setPlain (param::lfoShape, (float) ModulationLfo::triangle);
    // Note index 6 with the triplet division set next puts "1/8T" in the rate strip.
    harness.setPlain (param::lfoRate, 6.0f);
    harness.setPlain (param::lfoDiv, 1.0f);
    harness.setPlain (param::lfoFreqOn, 1.0f);
    harness.setPlain (param::lfoFreqDepth, 72.0f);
    harness.setPlain (param::lfoZovazOn, 1.0f);
    harness.setPlain (param::lfoZovazDepth, 35.0f);
    showPhase (0.3f);
    for (const auto scale : { 1.0f, 2.0f })
        EXPECT_TRUE (cindral::test::matchesReferenceImage (render (scale), "lfo-playing-" + juce::String ((int) scale) + "x"));

    // The knob and the switch are of different types, so the list names the common base pointer.
    // The hover comes on top of the playing state, and render lets it fade in fully before the
    // picture is taken.
    for (juce::Component* hovered : std::initializer_list<juce::Component*> { &panel.getDepthKnob (LfoPanel::volume),
                                                                              &panel.getSwitch (LfoPanel::frequency) })
        hovered->mouseEnter (test::Pointer (*hovered).event (hovered->getLocalBounds().getCentre().toFloat(), {}));
    test::Pointer (panel.getShapeStrip()).move ({ 100.0f, 20.0f });
    for (const auto scale : { 1.0f, 2.0f })
        EXPECT_TRUE (cindral::test::matchesReferenceImage (render (scale), "lfo-hovered-" + juce::String ((int) scale) + "x"));
}

} // namespace
} // namespace cindral::ui
