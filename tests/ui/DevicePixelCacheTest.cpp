/*
 * Compares content painted through DevicePixelCache with the same content painted directly, and
 * counts how often the cache asks for that content again. The fixture puts a small swatch in a
 * window that is never shown on screen and paints the window into an image at a chosen scale. The
 * last test leaves components out and checks the cache's own pixel blending against a normal draw.
 */
#include "ui/core/DevicePixelCache.h"
#include "ui/design/DrawingHelpers.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

/** A well with a dot in it, painted directly or through a cache. */
class Swatch : public juce::Component
{
public:
    bool throughCache = true;
    // The cache cannot see that the content has changed, so a new value here is what asks for a
    // new render.
    float version = 0.0f;
    int renders = 0;

    void paint (juce::Graphics& g) override
    {
        if (! throughCache)
        {
            paintContent (g);
            return;
        }

        // The callback runs only when the cache needs a new picture, so renders counts real
        // renders and not paints.
        picture.draw (g, *this, getLocalBounds().toFloat(), version, [this] (juce::Graphics& cg)
        {
            paintContent (cg);
            ++renders;
        });
    }

private:
    void paintContent (juce::Graphics& g) const
    {
        // The margin leaves room for the lip that drawWell() paints below its area, which would
        // otherwise be cut off at the component's edge.
        const auto area = getLocalBounds().toFloat().reduced (4.0f);
        drawWell (g, area, 5.0f);
        g.setColour (juce::Colours::orange.withAlpha (0.8f));
        g.fillEllipse (area.withSizeKeepingCentre (17.3f, 17.3f));
    }

    DevicePixelCache picture;
};

class DevicePixelCacheTest : public ::testing::Test
{
protected:
    DevicePixelCacheTest()
    {
        window.setBounds (0, 0, 200, 100);
        window.addAndMakeVisible (swatch);
        swatch.setBounds (13, 7, 90, 40);
    }

    juce::Image paintWindow (float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (200.0f * scale), juce::roundToInt (100.0f * scale), true);
        juce::Graphics g (image);
        // Filled before the scale is added, so it is laid down in device pixels. It is opaque,
        // which is why largestDifference() can leave alpha out.
        g.fillAll (juce::Colour (0xff30343a));
        g.addTransform (juce::AffineTransform::scale (scale));
        window.paintEntireComponent (g, false);
        return image;
    }

    // Gives the largest step in a single colour channel. The size of a drives the loops, so both
    // images must be equally large.
    static int largestDifference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()));
            }
        return largest;
    }

    juce::Component window;
    Swatch swatch;
};

TEST_F (DevicePixelCacheTest, ACopyLooksLikeADirectPaintAtEveryScale)
{
    // At 1.4 and 1.5 the swatch's origin falls between device pixels.
    for (const auto scale : { 1.0f, 1.4f, 1.5f, 2.0f })
    {
        swatch.throughCache = false;
        const auto direct = paintWindow (scale);
        swatch.throughCache = true;
        const auto copied = paintWindow (scale);

        // Blending the finished picture rounds differently from blending its fills one by one.
        EXPECT_LE (largestDifference (copied, direct), 2) << scale;
    }
}

TEST_F (DevicePixelCacheTest, RendersAgainOnlyWhenThePlacementOrTheVersionChanged)
{
    paintWindow (1.4f);
    paintWindow (1.4f);
    EXPECT_EQ (swatch.renders, 1);

    // At 1.4 the left edge moves from 13 * 1.4 = 18.2 to 14 * 1.4 = 19.6, so its fraction goes
    // from 0.2 to 0.6.
    swatch.setTopLeftPosition (14, 7); // another fraction of a device pixel
    paintWindow (1.4f);
    EXPECT_EQ (swatch.renders, 2);

    paintWindow (2.0f);
    EXPECT_EQ (swatch.renders, 3);

    // Two paints follow, but the second finds the new version already rendered, so the count rises
    // by one.
    swatch.version = 1.0f;
    paintWindow (2.0f);
    paintWindow (2.0f);
    EXPECT_EQ (swatch.renders, 4);
}

TEST (DevicePixelCacheBlend, BlendingIntoPixelsGivesExactlyWhatADrawGives)
{
    // Translucent and opaque parts, and a width that leaves pixels over after whole groups of four.
    DevicePixelCache picture;
    picture.render ({ 1.0f, {} }, { 0.0f, 0.0f, 37.0f, 23.0f }, 0.0f, [] (juce::Graphics& g)
    {
        g.setGradientFill ({ juce::Colours::orange, 0.0f, 0.0f, juce::Colours::blue.withAlpha (0.0f), 37.0f, 23.0f, false });
        g.fillRect (0, 0, 37, 23);
        g.setColour (juce::Colours::white);
        g.fillRect (5, 5, 6, 6);
        g.setColour (juce::Colours::red.withAlpha (0.5f));
        g.fillEllipse (14.0f, 3.0f, 17.3f, 15.0f);
    });

    // Called once for each side, because copies of a juce::Image share their pixels and one result
    // would show up in the other. Only the top 20 rows are filled, so the last three rows of the
    // 23 high picture fall on transparent pixels.
    const auto background = []
    {
        juce::Image image (juce::Image::ARGB, 45, 31, true);
        juce::Graphics g (image);
        g.setGradientFill ({ juce::Colours::green.withAlpha (0.2f), 0.0f, 0.0f, juce::Colours::white, 45.0f, 0.0f, false });
        g.fillRect (0, 0, 45, 20);
        return image;
    };

    // On a scale of 255, 0.999 is 254.7 and 0.993 is 253.2: close to full opacity, where a
    // difference in rounding would show.
    for (const auto opacity : { 1.0f, 0.999f, 0.993f, 0.5f, 0.03f })
    {
        auto drawn = background();
        {
            // The block ends this Graphics before the pixels are read.
            juce::Graphics g (drawn);
            picture.draw (g, opacity);
        }

        auto blended = background();
        picture.blendInto (juce::Image::BitmapData (blended, juce::Image::BitmapData::readWrite), {}, opacity);

        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                ASSERT_EQ (blended.getPixelAt (x, y).getARGB(), drawn.getPixelAt (x, y).getARGB())
                    << "opacity " << opacity << " at " << x << ", " << y;
    }
}

} // namespace
} // namespace cindral::ui
