/*
 * Checks the rooster panel from three sides: the arithmetic that turns a heat from 0 to 1 into
 * frames, layer strengths and a gauge angle; the painted result, by sampled pixels and reference
 * images; and the ways a user changes the value. The usual path is to set the parameter, let the
 * animations settle, then paint the panel into an image. Settling and ticking also move the idle
 * motion on, so the order of these calls affects what is painted. Edits are handed to the
 * parameter tree before the undo history is examined. The sprite sheets come from the shared
 * cache, which the decoding tests clear first.
 */
#include "support/ReferenceImage.h"
#include "support/SoftwarePeer.h"
#include "ui/PanelRender.h"
#include "ui/UiTestSupport.h"
#include "ui/design/DesignTokens.h"
#include "ui/panels/RoosterHero.h"
#include "ui/resources/ResourceCache.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cindral::ui
{
namespace
{

// Where presses, double clicks and wheel moves land: the middle of the panel.
constexpr juce::Point<float> kGrip { 130.0f, 130.0f };
// One animation tick at 30 a second, so 30 ticks stand for one second of motion.
constexpr double kTickSeconds = 1.0 / 30.0;

// The oven's centre and the gauge radius in a 260 x 260 panel.
constexpr juce::Point<float> kCentre { 130.0f, 121.0f };
constexpr float kGaugeRadius = 93.0f;

class RoosterHeroTest : public ::testing::Test
{
protected:
    RoosterHeroTest()
    {
        hero.setBounds (0, 0, 260, 260);
    }

    float zovazPercent() { return harness.plain (param::zovaz); }

    /** Hands parameter changes to the tree, which records them for undo. */
    void flushToTree() { harness.processor.getParameters().copyState(); }

    // Settling brings the displayed heat to rest at the new value, so what is painted next does
    // not show it halfway there.
    void showZovaz (float percent)
    {
        harness.setPlain (param::zovaz, percent);
        test::settle (harness.animations);
    }

    /** The panel painted over the canvas colour, as the editor shows it, at a scale. */
    juce::Image render (float scale)
    {
        const auto side = juce::roundToInt (260.0f * scale);
        juce::Image image (juce::Image::ARGB, side, side, true);
        juce::Graphics g (image);
        // Filled before the scale is added, so the fill covers the image whatever the scale.
        g.fillAll (tokens().colours.canvas);
        g.addTransform (juce::AffineTransform::scale (scale));
        hero.paintEntireComponent (g, false);
        return image;
    }

    /** A point on the gauge's value arc, at an angle in degrees clockwise from up. */
    static juce::Point<int> gaugePoint (float degrees)
    {
        // Measured from up, so sine gives x and cosine gives y, subtracted because y grows
        // downwards. 0 degrees is (130, 28) and 90 degrees is (223, 121).
        const auto angle = juce::degreesToRadians (degrees);
        return juce::Point<float> (kCentre.x + kGaugeRadius * std::sin (angle), kCentre.y - kGaugeRadius * std::cos (angle))
            .toInt();
    }

    // A loose band that leaves room for blending and glow: 255, 109, 36 passes, while white fails
    // on green and blue.
    static bool isLitOrange (juce::Colour colour)
    {
        return colour.getRed() > 200 && colour.getGreen() > 90 && colour.getGreen() < 190 && colour.getBlue() < 110;
    }

    // Counts the ticks on which animate asks for a repaint. The ticks really advance the panel, so
    // its phases have moved on afterwards.
    int repaintRequests (int ticks)
    {
        auto requests = 0;
        for (int tick = 0; tick < ticks; ++tick)
            requests += hero.animate (kTickSeconds) ? 1 : 0;
        return requests;
    }

    // The order matters: the hero takes references from the harness and the pointer works on the
    // hero, so each must be built after, and destroyed before, what it uses.
    test::EditorHarness harness;
    RoosterHero hero { harness.context, harness.processor.getVisualState() };
    test::Pointer pointer { hero };
};

TEST (HeroLookTest, FramesBlendAndLayersFollowTheHeat)
{
    // With 24 frames the position is heat times 23. At 0.5 that is 11.5: frames 11 and 12, the
    // upper at half opacity. At 1.0 it is exactly 23, so both indices stay on the last frame and
    // the upper adds nothing. The gauge runs evenly from -132 to 132 degrees and so passes 0 at
    // half heat.
    const struct
    {
        float heat;
        int lower, upper;
        float upperOpacity;
        int tinted;
        float tint, fire, smoke, steam, gaugeDegrees;
    } cases[] {
        { 0.0f, 0, 1, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f, -132.0f },
        { 0.5f, 11, 12, 0.5f, 12, 0.4889f, 0.2877f, 0.3478f, 0.0f, 0.0f },
        { 1.0f, 23, 23, 0.0f, 23, 1.0f, 1.0f, 1.0f, 1.0f, 132.0f },
    };

    for (const auto& c : cases)
    {
        const auto look = HeroLook::forHeat (c.heat, 24);
        EXPECT_EQ (look.lowerFrame, c.lower) << c.heat;
        EXPECT_EQ (look.upperFrame, c.upper) << c.heat;
        EXPECT_NEAR (look.upperOpacity, c.upperOpacity, 1.0e-5f) << c.heat;
        EXPECT_EQ (look.tintFrame, c.tinted) << c.heat;
        EXPECT_NEAR (look.tint, c.tint, 1.0e-3f) << c.heat;
        EXPECT_NEAR (look.fire, c.fire, 1.0e-3f) << c.heat;
        EXPECT_NEAR (look.smoke, c.smoke, 1.0e-3f) << c.heat;
        EXPECT_NEAR (look.steam, c.steam, 1.0e-3f) << c.heat;
        EXPECT_NEAR (look.gaugeDegrees, c.gaugeDegrees, 1.0e-3f) << c.heat;
    }
}

TEST (HeroLookTest, OutOfRangeHeatStaysOnTheSheet)
{
    // Heat outside 0 to 1 is held to the first or last frame, and a sheet with no frames gives
    // index 0 rather than -1.
    EXPECT_EQ (HeroLook::forHeat (-0.5f, 24).lowerFrame, 0);
    EXPECT_EQ (HeroLook::forHeat (1.5f, 24).upperFrame, 23);
    EXPECT_EQ (HeroLook::forHeat (0.5f, 0).upperFrame, 0);
}

TEST (SpriteSheetTest, SharperFileOnlyAboveOneAndAQuarterAndOnlyWhereItExists)
{
    auto& cache = ResourceCache::getInstance();
    // The shared cache may already hold the sharper file from an earlier test, which would hide
    // whether this one starts a decode.
    cache.clearImagesAndDocuments();
    const SpriteSheet rooster ("rooster_zovaz_24.png", 256, 256, 6, 4, 24);
    // 1.25 itself still belongs to the plain file. This must come before any larger scale is asked
    // for, because the next check expects no decode to be pending.
    EXPECT_EQ (rooster.imageForScale (1.25f).getWidth(), 1536);
    EXPECT_TRUE (cache.waitForBackgroundDecodes (0)) << "the sharper file is decoded where it is not drawn";
    EXPECT_EQ (rooster.imageForScale (1.26f).getWidth(), 1536) << "a frame waited for the sharper file";
    ASSERT_TRUE (cache.waitForBackgroundDecodes (10000));
    // The same call as before, but with the decode finished it gives the double-size sheet: 2 x
    // 1536 = 3072.
    EXPECT_EQ (rooster.imageForScale (1.26f).getWidth(), 3072);

    // This sheet keeps its plain width of 240 even at 2.0.
    const SpriteSheet bezel ("hero_bezel-v2.png", 240, 240, 1, 1, 1);
    EXPECT_EQ (bezel.imageForScale (2.0f).getWidth(), 240);
    // The suffix goes before the last dot, so earlier dots in the name are left alone.
    EXPECT_EQ (SpriteSheet::doubleResolutionName ("a.b.png"), "a.b@2x.png");
    EXPECT_FALSE (SpriteSheet ("missing.png", 10, 10, 1, 1, 1).isValid());
}

// The large sheet is decoded only once a paint wants it, and a paint never waits for it: the
// mascot is drawn from the plain one, scaled, until the sharp one is in; then the panel asks
// once to be repainted and draws it.
TEST_F (RoosterHeroTest, DrawsThePlainSheetWhileTheSharpOneDecodesThenRepaintsWithIt)
{
    showZovaz (50.0f);
    auto& cache = ResourceCache::getInstance();
    cache.clearImagesAndDocuments();
    // Puts the plain sheet back in after the clearing, so the 2x paint has something to draw while
    // the sharp sheet decodes.
    cache.getImage ("rooster_zovaz_24.png");
    cindral::test::SoftwarePeer peer (hero);
    // Clears the areas already waiting to be painted. Without it, the repaint looked for further
    // down could not be told from an old one.
    peer.paintPending();
    EXPECT_TRUE (cache.waitForBackgroundDecodes (0)) << "a paint at 1x started decoding the sharp sheet";

    const auto whileDecoding = render (2.0f);
    // The sheet takes far longer to decode than a paint; if it won anyway the check proves nothing.
    ASSERT_FALSE (cache.getImageUnlessDecoding ("rooster_zovaz_24@2x.png").isValid()) << "the decode beat the paint";
    // The softer rule is needed because the plain sheet, enlarged to 2x, lacks the fine detail of
    // the reference.
    EXPECT_TRUE (cindral::test::resemblesReferenceImage (whileDecoding, "rooster-hero-half-2x-decoding",
                                                          "rooster-hero-half-2x",
                                                          { cindral::test::ImageTolerance::Rule::softer }));

    ASSERT_TRUE (cache.waitForBackgroundDecodes (10000));
    // The decode is done, but the repaint is asked for on the message thread, so nothing is
    // pending until the loop below runs.
    EXPECT_TRUE (peer.getPendingArea().isEmpty());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (peer.getPendingArea().isEmpty());

    // Its own reference: the mascot's idle motion stands elsewhere after this test's ticks than
    // after those of the test that draws "rooster-hero-half-2x".
    const auto settled = render (2.0f);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (settled, "rooster-hero-half-2x-sharp"));
    // Shows that the two paints really used different sheets; if they looked alike, the softer
    // comparison above would say nothing.
    EXPECT_FALSE (cindral::test::looksLike (whileDecoding, settled, "plain sheet against sharp"));
}

TEST_F (RoosterHeroTest, GaugeArcEndsWhereTheHeatSays)
{
    // 999 means there is no such point to check. The arc ends at -132 + 264 x heat degrees: at 50
    // % that is 0, so -100 is lit and 40 is dark; at 100 % it is 132, so 126 is still lit.
    const struct { float percent; float litDegrees; float darkDegrees; } cases[] {
        { 0.0f, 999.0f, -100.0f },
        { 50.0f, -100.0f, 40.0f },
        { 100.0f, 126.0f, 999.0f },
    };

    for (const auto& c : cases)
    {
        showZovaz (c.percent);
        EXPECT_FLOAT_EQ (hero.getHeat(), c.percent / 100.0f);
        const auto image = render (1.0f);

        if (c.litDegrees < 900.0f)
            EXPECT_TRUE (isLitOrange (image.getPixelAt (gaugePoint (c.litDegrees).x, gaugePoint (c.litDegrees).y)))
                << c.percent << " " << image.getPixelAt (gaugePoint (c.litDegrees).x, gaugePoint (c.litDegrees).y).toDisplayString (true);
        if (c.darkDegrees < 900.0f)
            EXPECT_FALSE (isLitOrange (image.getPixelAt (gaugePoint (c.darkDegrees).x, gaugePoint (c.darkDegrees).y)))
                << c.percent;
    }
}

TEST_F (RoosterHeroTest, LooksAsDesignedCoolHalfwayAndRoasting)
{
    // The idle motion depends on the ticks run so far, so adding or reordering showZovaz calls
    // here can shift the mascot away from its references.
    showZovaz (0.0f);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "rooster-hero-cold-1x"));
    showZovaz (50.0f);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "rooster-hero-half-1x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (2.0f), "rooster-hero-half-2x"));
    showZovaz (100.0f);
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (1.0f), "rooster-hero-hot-1x"));

    // Beside the checks, a strip for a person to look at: five heats at 1x above the same at 2x.
    const float heats[] { 0.0f, 25.0f, 50.0f, 75.0f, 100.0f };
    // Each heat has a column 520 wide: the 1x panel on top, set in by (520 - 260) / 2 = 130 to
    // centre it, and the 2x panel from y = 260 down.
    juce::Image strip (juce::Image::ARGB, 5 * 520, 260 + 520, true);
    juce::Graphics g (strip);
    for (int i = 0; i < 5; ++i)
    {
        showZovaz (heats[i]);
        g.drawImageAt (render (1.0f), i * 520 + 130, 0);
        g.drawImageAt (render (2.0f), i * 520, 260);
    }
    cindral::test::writePng (strip, cindral::test::renderOutputFolder().getChildFile ("rooster-hero-strip.png"));
}

TEST_F (RoosterHeroTest, SettledPanelPaintsFromItsLayersWhatItPaintedDirectly)
{
    // At 1.4 the panel's place in the editor lands between device pixels.
    juce::Component window;
    // The window is local and goes before the fixture's hero. JUCE detaches remaining children
    // when a parent is destroyed, so the hero is not left pointing at it.
    window.setBounds (0, 0, 700, 440);
    window.addAndMakeVisible (hero);
    // At 1.4 the top edge falls at 156 x 1.4 = 218.4 device pixels, where layers placed on whole
    // pixels would show a shift.
    hero.setBounds (400, 156, 260, 260);

    // Paints the parent rather than the hero, so that the hero's offset is scaled along with its
    // contents.
    const auto paintWindow = [&] (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (700.0f * scale), juce::roundToInt (440.0f * scale), true);
        juce::Graphics g (image);
        g.fillAll (tokens().colours.canvas);
        g.addTransform (juce::AffineTransform::scale (scale));
        window.paintEntireComponent (g, false);
        return image;
    };

    const struct { float percent; float scale; } cases[] { { 0.0f, 1.0f }, { 50.0f, 2.0f }, { 100.0f, 1.4f }, { 70.0f, 1.5f } };
    for (const auto& c : cases)
    {
        // The change of value must come right before the first paint. An extra paint between them
        // would leave both images drawn from layers, and the comparison would prove nothing.
        showZovaz (c.percent);
        const auto direct = paintWindow (c.scale); // the heat has just moved: painted directly
        const auto layered = paintWindow (c.scale);
        EXPECT_TRUE (cindral::test::looksLike (layered, direct, juce::String (c.percent) + " % at " + juce::String (c.scale)));
    }
}

TEST_F (RoosterHeroTest, BezelIsRoundAndWholeInsideThePanel)
{
    // Left transparent, with no canvas colour, so that alpha shows exactly where the panel has
    // drawn.
    juce::Image image (juce::Image::ARGB, 260, 260, true);
    {
        // The inner block ends the Graphics object before the pixels are read.
        juce::Graphics g (image);
        hero.paintEntireComponent (g, false);
    }

    // The bezel's ring just inside its rim, at the top and at both sides...
    for (const auto degrees : { 0.0f, 90.0f, 270.0f })
    {
        const auto angle = juce::degreesToRadians (degrees);
        // At radius 115 the samples are (130, 6) at the top and x = 245 and x = 15 at the sides,
        // all inside the 260-pixel panel.
        const auto x = juce::roundToInt (kCentre.x + 115.0f * std::sin (angle));
        const auto y = juce::roundToInt (kCentre.y - 115.0f * std::cos (angle));
        EXPECT_GT (image.getPixelAt (x, y).getAlpha(), 200) << degrees;
    }

    // ...and nothing cut off at the panel's edges above the value text.
    for (int i = 0; i < 240; ++i)
    {
        EXPECT_EQ ((int) image.getPixelAt (i, 0).getAlpha(), 0) << "top " << i;
        EXPECT_EQ ((int) image.getPixelAt (0, i).getAlpha(), 0) << "left " << i;
        EXPECT_EQ ((int) image.getPixelAt (259, i).getAlpha(), 0) << "right " << i;
    }
}

TEST_F (RoosterHeroTest, DragUpCoversTheRangeIn260PixelsOr900WithShiftAsOneUndoStep)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    // The change is pixels / 260 of the range, or pixels / 900 with shift: 260 / 900 = 28.9 %.
    const struct { float pixels; juce::ModifierKeys modifiers; float expectedPercent; } cases[] {
        { 130.0f, juce::ModifierKeys::leftButtonModifier, 50.0f },
        { 260.0f, juce::ModifierKeys::leftButtonModifier, 100.0f },
        { 260.0f, shift, 28.9f },
    };

    auto& undo = harness.processor.getUndoManager();
    for (const auto& c : cases)
    {
        showZovaz (0.0f);
        // The reset to 0 is recorded first and then cleared. Otherwise it would sit in the history
        // beside the drag and break the check for a single step.
        flushToTree();
        undo.clearUndoHistory();

        pointer.press (kGrip, c.modifiers);
        // Three moves, each recorded separately, still have to end up as one undo step. Positions
        // are measured from the press point, so the last part, 1.0, is the whole distance.
        for (const auto part : { 0.25f, 0.5f, 1.0f })
        {
            pointer.drag (kGrip.translated (0.0f, -part * c.pixels), c.modifiers);
            flushToTree();
        }
        pointer.release (kGrip.translated (0.0f, -c.pixels), c.modifiers);

        EXPECT_NEAR (zovazPercent(), c.expectedPercent, 0.05f) << c.pixels;
        EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ({ "Zovaz" }));
        undo.undo();
        // One undo goes back to the value before the press, not to a point partway through the
        // drag.
        EXPECT_EQ (zovazPercent(), 0.0f);
    }
}

TEST_F (RoosterHeroTest, DoubleClickRestoresTheDefaultAndTheWheelStepsAQuarterPerUnit)
{
    showZovaz (90.0f);
    pointer.doubleClick (kGrip);
    EXPECT_FLOAT_EQ (zovazPercent(), 40.0f);

    flushToTree();
    // A wheel delta of 1 is worth 25 %, so 0.1 adds 2.5 to the default of 40.
    pointer.wheel (kGrip, 0.1f);
    flushToTree();
    EXPECT_NEAR (zovazPercent(), 42.5f, 0.01f);
    EXPECT_EQ (harness.processor.getUndoManager().getUndoDescription(), "Zovaz");
}

TEST_F (RoosterHeroTest, WithTheLfoOnZovazTheDrawingFollowsTheAmountInEffectAndTheTextTheParameter)
{
    harness.setPlain (param::lfoZovazOn, 1.0f);
    // The amount in effect, published apart from the parameter, which stays at 20 %.
    harness.processor.getVisualState().zovazAmount = 0.9f;
    showZovaz (20.0f);

    EXPECT_NEAR (hero.getHeat(), 0.9f, 1.0e-6f);
    EXPECT_EQ (hero.getValueText(), "20 %");
    // At 0.9 the arc ends at 105.6 degrees, so 100 is lit. Had the drawing followed the
    // parameter's 20 %, it would have ended at -79.2.
    EXPECT_TRUE (isLitOrange (render (1.0f).getPixelAt (gaugePoint (100.0f).x, gaugePoint (100.0f).y)));

    harness.setPlain (param::lfoZovazOn, 0.0f);
    test::settle (harness.animations);
    // The published amount is still 0.9 here, so with the switch off it must be ignored.
    EXPECT_NEAR (hero.getHeat(), 0.2f, 1.0e-6f);
}

TEST_F (RoosterHeroTest, AccessibleSliderTakesAPercentageAsText)
{
    const auto handler = hero.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ (handler->getTitle(), "ZOVAZ");

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    // Text is a percentage, with or without the sign, while the numeric value runs from 0 to 1:
    // "75" is read back as 0.75 and "75 %".
    value->setValueAsString ("75");
    EXPECT_FLOAT_EQ (zovazPercent(), 75.0f);
    EXPECT_FLOAT_EQ ((float) value->getCurrentValue(), 0.75f);
    EXPECT_EQ (value->getCurrentValueAsString(), "75 %");
}

TEST_F (RoosterHeroTest, ArrowKeysTurnTheAmountAsOnAKnobEachPressItsOwnUndoStep)
{
    const auto shift = juce::ModifierKeys::shiftModifier;
    // A press moves 2 %, or 0.2 % with shift. With ctrl, or on a letter, the key is reported as
    // unhandled, so it remains free for other use.
    const struct { int key; juce::ModifierKeys modifiers; bool handled; float step; } cases[] {
        { juce::KeyPress::upKey,    {},                              true,  2.0f },
        { juce::KeyPress::leftKey,  {},                              true,  -2.0f },
        { juce::KeyPress::rightKey, shift,                           true,  0.2f },
        { juce::KeyPress::upKey,    juce::ModifierKeys::ctrlModifier, false, 0.0f },
        { 'a',                      {},                              false, 0.0f },
    };

    for (const auto& c : cases)
    {
        harness.setPlain (param::zovaz, 50.0f);
        // Puts a different step on top of the history. A handled key must then open a step of its
        // own, and an unhandled one must leave this one on top.
        const auto earlier = test::openAnotherUndoStep (harness);

        EXPECT_EQ (test::pressKey (hero, c.key, c.modifiers), c.handled) << c.key;
        EXPECT_NEAR (zovazPercent(), 50.0f + c.step, 1.0e-3f) << c.key;

        flushToTree();
        EXPECT_EQ (harness.processor.getUndoManager().getUndoDescription(), c.handled ? "Zovaz" : earlier) << c.key;
    }
}

TEST_F (RoosterHeroTest, ColdPanelAsksForNoRepaintAndAHotOneAtMostTwelveASecond)
{
    showZovaz (0.0f);
    EXPECT_EQ (repaintRequests (100), 0);

    showZovaz (100.0f);
    const auto phaseBefore = hero.getPhaseA();
    const auto requests = repaintRequests (30);
    // Thirty ticks are one second. Twelve repaints a second do not fall evenly on 30 ticks, so one
    // may land outside the window and 11 is accepted.
    EXPECT_LE (requests, 12);
    EXPECT_GE (requests, 11);
    const auto turned = hero.getPhaseA() - phaseBefore;
    // Taking off the floor undoes a wrap: from 0.9 to 0.23 the difference is -0.67, which becomes
    // 0.33, a third of a turn.
    EXPECT_NEAR (turned - std::floor (turned), 1.0f / 3.0f, 0.03f);
}

TEST_F (RoosterHeroTest, AStepOfTheOvenRepaintsItsMotionAndNothingOutsideThatChanges)
{
    showZovaz (100.0f);
    test::settle (harness.animations);

    for (const auto scale : { 1.0f, 2.0f })
    {
        render (scale); // the first paint at a scale draws directly, the later ones from its layers
        const auto before = render (scale);
        auto ticks = 0;
        // Ticks until a repaint is asked for. At twelve a second that takes about three ticks, and
        // the limit of ten stops the loop if none comes.
        while (! hero.animate (kTickSeconds) && ++ticks < 10) {}
        // Read right after the tick that asked for the repaint, since the area describes that
        // step.
        const auto area = hero.getRepaintArea();
        const auto after = render (scale);

        EXPECT_LT (area.getWidth() * area.getHeight(), hero.getWidth() * hero.getHeight() * 3 / 4) << area.toString();
        const auto changed = test::changedPixels (before, after, area, scale);
        // Makes sure something moved; otherwise finding no change outside the area would mean
        // nothing.
        EXPECT_GT (changed.inside, 100) << "scale " << scale;
        EXPECT_EQ (changed.outside, 0) << "scale " << scale;
    }

    // A change of value repaints the whole panel: the gauge and the value below move too.
    harness.setPlain (param::zovaz, 60.0f);
    ASSERT_TRUE (hero.animate (kTickSeconds));
    EXPECT_EQ (hero.getRepaintArea(), hero.getLocalBounds());
}

} // namespace
} // namespace cindral::ui
