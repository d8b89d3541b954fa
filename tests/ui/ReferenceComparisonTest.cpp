/*
 * Tests the image comparison itself, using the stored picture of the editor as both the reference
 * and the source of altered copies. One test damages a copy in ways that must be rejected; the
 * other alters it slightly, in ways that must pass, at least under the looser font rule. The pixel
 * helpers change the image they are given, so each alteration works on its own deep copy and the
 * reference stays intact.
 */
#include "support/EditorRegions.h"
#include "support/ReferenceImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace cindral
{
namespace
{

namespace layout = ui::layout;

juce::Image editorReference()
{
    // A file that can't be loaded gives a null image, which passes through the conversion; the
    // tests therefore assert isValid before using it.
    return juce::ImageFileFormat::loadFrom (test::referenceImageFolder().getChildFile ("editor-1x.png"))
        .convertedToFormat (juce::Image::ARGB);
}

juce::Rectangle<int> plateNamed (const char* title)
{
    for (const auto& plate : layout::modulePlates)
        if (juce::String (plate.title) == title)
            return plate.bounds;
    // With an unknown title the area is empty and the fault changes nothing. The comparison then
    // passes and the test fails, so a renamed plate can't go unnoticed.
    return {};
}

/** What a module holds below its title row. */
juce::Rectangle<int> contentsOf (juce::Rectangle<int> plate)
{
    // A plate of 200 by 100 at the origin gives x = 10, y = 34, 180 wide and 56 high. The 10 px
    // margin also leaves bare plate for erase to take its colour from.
    return plate.reduced (10).withTrimmedTop (24);
}

void forEachPixel (juce::Image& image, juce::Rectangle<int> area, const std::function<juce::Colour (juce::Colour)>& change)
{
    // Pixels are accessed directly and without clipping, so the area must lie inside the image.
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            pixels.setPixelColour (x, y, change (pixels.getPixelColour (x, y)));
}

/** Paints over an area with the plate colour just left of it, as if nothing were drawn there. */
void erase (juce::Image& image, juce::Rectangle<int> area)
{
    // Taken 2 px left of and 2 px below the bottom left corner, before anything is overwritten;
    // that point must lie on bare plate inside the image.
    const auto plate = image.getPixelAt (area.getX() - 2, area.getBottom() + 2);
    forEachPixel (image, area, [plate] (juce::Colour) { return plate; });
}

void moveRight (juce::Image& image, juce::Rectangle<int> area, int distance)
{
    // A clipped image shares its pixels with the original, so without createCopy the erase below
    // would wipe the copy too. Drawing comes last because a move shorter than the area's width
    // overlaps the old place.
    const auto copy = image.getClippedImage (area).createCopy();
    erase (image, area);
    juce::Graphics (image).drawImageAt (copy, area.getX() + distance, area.getY());
}

struct Fault
{
    const char* what;
    std::function<void (juce::Image&)> apply;
    // Whether the looser rule must reject the fault too. Every row of the table sets it; false
    // would leave only the strict check.
    bool caughtWhenFontsMayDiffer;
};

const std::vector<Fault>& faults()
{
    static const std::vector<Fault> table {
        { "the RANGE HIGH knob not drawn", [] (juce::Image& i) { erase (i, layout::keyHighKnob); }, true },
        { "the RANGE HIGH knob 12 px to the right", [] (juce::Image& i) { moveRight (i, layout::keyHighKnob, 12); }, true },
        { "the SENSE knob not drawn", [] (juce::Image& i) { erase (i, layout::keySenseKnob); }, true },
        { "the scatter switch not drawn", [] (juce::Image& i) { erase (i, layout::scatterOnSwitch); }, true },
        { "the low cut knob not drawn", [] (juce::Image& i) { erase (i, layout::lowcutKnob); }, true },
        { "the mix knob with red and blue swapped",
          [] (juce::Image& i)
          {
              // Shape, green and alpha stay the same, so only a comparison that looks at colour
              // can catch this.
              forEachPixel (i, layout::mixKnob, [] (juce::Colour c)
                            { return juce::Colour (c.getBlue(), c.getGreen(), c.getRed(), c.getAlpha()); });
          },
          true },
        { "the STEREO plate 24 levels lighter",
          [] (juce::Image& i)
          {
              forEachPixel (i, plateNamed ("STEREO"), [] (juce::Colour c)
                            {
                                // The sum is an int and is capped before the cast: 240 + 24
                                // becomes 255 instead of wrapping round to 8.
                                const auto lift = [] (juce::uint8 v) { return (juce::uint8) std::min (255, v + 24); };
                                return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
                            });
          },
          true },
        { "a black square behind an LFO depth knob",
          [] (juce::Image& i) { forEachPixel (i, { 830, 316, 24, 24 }, [] (juce::Colour) { return juce::Colours::black; }); },
          true },
        { "the PITCH / TIME, STEREO and MIX contents erased",
          [] (juce::Image& i)
          {
              for (const auto* title : { "PITCH / TIME", "STEREO", "MIX" })
                  erase (i, contentsOf (plateNamed (title)));
          },
          true },
        { "the OUTPUT panel's contents erased", [] (juce::Image& i) { erase (i, contentsOf (plateNamed ("OUTPUT"))); }, true },
    };
    return table;
}

// Each fault a person would notice on the editor fails the comparison, with the strict rule and
// with the looser one used where another platform draws the fonts.
TEST (ReferenceComparison, CatchesAMissingMovedOrRecolouredControlAndABlankModule)
{
    const auto reference = editorReference();
    ASSERT_TRUE (reference.isValid());
    const auto regions = test::editorLayoutRegions (1.0f);

    for (const auto& fault : faults())
    {
        // Assigning an image shares its pixels, so without createCopy each fault would also damage
        // the reference and all later rows.
        auto faulty = reference.createCopy();
        fault.apply (faulty);
        EXPECT_FALSE (test::looksLike (faulty, reference, fault.what, {}, regions)) << fault.what;
        if (fault.caughtWhenFontsMayDiffer)
            EXPECT_FALSE (test::looksLike (faulty, reference, fault.what, test::fontsOfAnotherPlatform(), regions)) << fault.what;
    }
}

// What differs between two correct renders passes: a few levels of noise everywhere, and under
// the looser rule, text drawn a pixel to the side as another font renderer might.
TEST (ReferenceComparison, PassesNoiseAndUnderTheLooserRuleTextDrawnDifferently)
{
    const auto reference = editorReference();
    ASSERT_TRUE (reference.isValid());
    const auto regions = test::editorLayoutRegions (1.0f);

    auto noisy = reference.createCopy();
    // The fixed seed makes a run repeatable, so a failure can be reproduced.
    std::mt19937 random (7);
    std::uniform_int_distribution<int> noise (-6, 6);
    forEachPixel (noisy, noisy.getBounds(), [&] (juce::Colour c)
                  {
                      // Without the limits a dark channel could wrap: 2 - 6 would turn into 252, a
                      // far larger change than the noise is meant to make.
                      const auto shake = [&] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, v + noise (random)); };
                      return juce::Colour (shake (c.getRed()), shake (c.getGreen()), shake (c.getBlue()), c.getAlpha());
                  });
    EXPECT_TRUE (test::looksLike (noisy, reference, "noise", {}, regions));

    // The version line and the frequency captions, one pixel further right.
    auto shiftedText = reference.createCopy();
    for (const auto area : { layout::versionLine, juce::Rectangle<int> (40, 232, 112, 12) })
    {
        // Copied from the untouched reference and drawn over the old place without erasing it, so
        // the area's first column keeps its pixels and the rest moves over by one.
        const auto copy = reference.getClippedImage (area).createCopy();
        juce::Graphics (shiftedText).drawImageAt (copy, area.getX() + 1, area.getY());
    }
    // Shows that the shift is large enough to be noticed, so the pass on the next line is due to
    // the looser rule.
    EXPECT_FALSE (test::looksLike (shiftedText, reference, "text moved", {}, regions)) << "strict: text moved";
    EXPECT_TRUE (test::looksLike (shiftedText, reference, "text moved", test::fontsOfAnotherPlatform(), regions));
}

} // namespace
} // namespace cindral
