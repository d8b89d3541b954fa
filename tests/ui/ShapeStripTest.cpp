/*
 * Checks the pitch and blend strip: the text shown for a pitch, the fading of the controls that
 * have no effect while pitch is off, and the look of the strip at rest, in use and under the
 * mouse. Tests set parameters through the harness, then read the strip's state or paint it on a
 * plate. A pitch near zero counts as off, and that one decision drives the text, the opacity and
 * the readout colour together. Where reference images show a changed state, the animations are
 * settled before painting.
 */
#include "support/ReferenceImage.h"
#include "ui/PanelRender.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorLayout.h"
#include "ui/panels/ShapeStrip.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

// In pixels of an image painted at scale 1; at 2x these rectangles would cover the wrong places.
const juce::Rectangle<int> kPitchReadoutText { 70, 57, 40, 26 };
const juce::Rectangle<int> kBlendReadoutText { 298, 57, 40, 26 };

class ShapeStripTest : public ::testing::Test
{
protected:
    // Keeps the size the editor layout gives the strip but moves it to the origin, so the readout
    // rectangles do not depend on where the editor puts it.
    void SetUp() override { strip.setBounds (layout::shapeStrip.withZeroOrigin()); }

    // Built before the strip, which takes its context and visual state from it.
    test::EditorHarness harness;
    ShapeStrip strip { harness.context, harness.processor.getVisualState() };
};

TEST (PitchReadout, ReadsOffSemitonesTapeSpeedAndStop)
{
    // Down to -12 the text is in semitones; below that it is tape speed, falling from 50 % to
    // nothing at -24. The rows fit 50 x (24 + semitones) / 12: -18 gives 25, -23.85 gives 0.6,
    // shown as 1 %, and -23.95 gives 0.2, shown as STOP. Near zero, -0.005 is off, but 0.01 is
    // already on and reads "0.0 st".
    const struct { float semitones; const char* text; } cases[] {
        { 0.0f, "OFF" }, { -0.005f, "OFF" }, { 0.01f, "0.0 st" }, { 7.0f, "+7.0 st" }, { -3.5f, "-3.5 st" },
        { -12.0f, "-12.0 st" }, { -12.05f, "50% SPD" }, { -18.0f, "25% SPD" }, { -23.85f, "1% SPD" },
        { -23.95f, "STOP" }, { -24.0f, "STOP" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pitchReadoutText (c.semitones), c.text) << c.semitones;
}

TEST_F (ShapeStripTest, ReadoutsAndTheFadeFollowThePitch)
{
    const struct { float semitones; const char* text; bool active; } cases[] {
        { 0.0f, "OFF", false },
        { -0.005f, "OFF", false },
        { 12.0f, "+12.0 st", true },
        { -12.0f, "-12.0 st", true },
        { -12.05f, "50% SPD", true },
        { -24.0f, "STOP", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.semitones);
        // The test does not settle the animations after this, so the text and the fade must
        // already match the new pitch.
        harness.setPlain (param::pitch, c.semitones);

        EXPECT_EQ (strip.pitchReadout(), c.text);
        EXPECT_EQ (strip.isPitchActive(), c.active);
        const auto opacity = c.active ? 1.0f : ShapeStrip::kInactiveOpacity;
        // A component keeps its opacity in eight bits.
        EXPECT_NEAR (strip.getStretchStrip().getAlpha(), opacity, 1.0f / 255.0f);
        EXPECT_NEAR (strip.getBlendKnob().getAlpha(), opacity, 1.0f / 255.0f);
        // The pitch knob never fades, since turning it is what brings the other two back.
        EXPECT_FLOAT_EQ (strip.getPitchKnob().getAlpha(), 1.0f);

        // Both readouts are ember while the stage works and warm grey while it is off.
        const auto image = test::renderOnPlate (strip, "PITCH / TIME", 1.0f);
        for (const auto& readout : { kPitchReadoutText, kBlendReadoutText })
            EXPECT_EQ (test::warmest (image, readout) > 120, c.active) << test::warmest (image, readout);
    }
}

TEST_F (ShapeStripTest, TheFadedBlendStillTakesADrag)
{
    // Pitch at 0 is what fades the blend knob, so the drag below works on it in that state.
    harness.setPlain (param::pitch, 0.0f);
    harness.setPlain (param::pitchBlend, 100.0f);
    auto& blend = strip.getBlendKnob();
    bool takesClicks = false, childrenTakeClicks = false;
    blend.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    // Checked apart from the drag, because the pointer below is tied to the knob itself.
    EXPECT_TRUE (takesClicks);

    test::Pointer pointer { blend };
    pointer.press ({ 22.0f, 22.0f });
    // Down is less: 132 - 22 = 110 pixels take the blend from 100 to 50, so the full range is 220
    // pixels.
    pointer.drag ({ 22.0f, 132.0f });
    pointer.release ({ 22.0f, 132.0f });

    EXPECT_NEAR (harness.plain (param::pitchBlend), 50.0f, 1.0f);
}

TEST_F (ShapeStripTest, LooksFinishedIdleActiveAndHovered)
{
    strip.setVisible (true);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (test::renderOnPlate (strip, "PITCH / TIME", 1.0f), "shape-strip-idle-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (test::renderOnPlate (strip, "PITCH / TIME", 2.0f), "shape-strip-idle-2x"));

    harness.setPlain (param::pitch, -7.0f);
    harness.setPlain (param::pitchBlend, 65.0f);
    // Lets movement towards the new values finish, so the references show a state at rest.
    test::settle (harness.animations);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (test::renderOnPlate (strip, "PITCH / TIME", 1.0f), "shape-strip-active-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (test::renderOnPlate (strip, "PITCH / TIME", 2.0f), "shape-strip-active-2x"));

    // The hover comes on top of the pitch and blend set above, so the hovered references show an
    // active strip too.
    test::Pointer pointer { strip.getPitchKnob() };
    strip.getPitchKnob().mouseEnter (pointer.event ({ 22.0f, 22.0f }, {}));
    // Sent directly to the component, so both controls can be hovered at once and one image covers
    // the two.
    strip.getStretchStrip().mouseMove (test::Pointer (strip.getStretchStrip()).event ({ 52.0f, 20.0f }, {}));
    test::settle (harness.animations);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (test::renderOnPlate (strip, "PITCH / TIME", 1.0f), "shape-strip-hovered-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (test::renderOnPlate (strip, "PITCH / TIME", 2.0f), "shape-strip-hovered-2x"));
}

} // namespace
} // namespace cindral::ui
