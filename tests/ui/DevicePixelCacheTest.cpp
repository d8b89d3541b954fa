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
    float version = 0.0f;
    int renders = 0;

    void paint (juce::Graphics& g) override
    {
        if (! throughCache)
        {
            paintContent (g);
            return;
        }

        const auto placement = DevicePixelCache::Placement::of (*this, g);
        if (! picture.holds (placement, getLocalBounds().toFloat(), version))
        {
            picture.render (placement, getLocalBounds().toFloat(), version, [this] (juce::Graphics& cg) { paintContent (cg); });
            ++renders;
        }
        picture.draw (g);
    }

private:
    void paintContent (juce::Graphics& g) const
    {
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
        g.fillAll (juce::Colour (0xff30343a));
        g.addTransform (juce::AffineTransform::scale (scale));
        window.paintEntireComponent (g, false);
        return image;
    }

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

    swatch.setTopLeftPosition (14, 7); // another fraction of a device pixel
    paintWindow (1.4f);
    EXPECT_EQ (swatch.renders, 2);

    paintWindow (2.0f);
    EXPECT_EQ (swatch.renders, 3);

    swatch.version = 1.0f;
    paintWindow (2.0f);
    paintWindow (2.0f);
    EXPECT_EQ (swatch.renders, 4);
}

} // namespace
} // namespace cindral::ui
