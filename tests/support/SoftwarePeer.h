#pragma once

#include "support/RenderOutput.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <utility>

namespace cindral::test
{

/** Stands in for the window a host gives a top-level component: it collects the rectangles the
    component asks to repaint, as a component peer does, and paints just those the way a
    software-rendering host does, into one image of the window's pixels. The repaint requests
    are caught in the component's cached-image slot, where a top-level component's requests end
    on their way to its peer. */
class SoftwarePeer
{
public:
    explicit SoftwarePeer (juce::Component& windowToPaint) : window (windowToPaint)
    {
        window.setVisible (true);
        // Taking the slot asks for the whole window, as a newly shown window does.
        window.setCachedComponentImage (new RepaintCollector (window, pending));
    }

    ~SoftwarePeer()
    {
        window.setCachedComponentImage (nullptr);
    }

    /** Paints what was asked for since the previous call; returns how many pixels that was. */
    juce::int64 paintPending()
    {
        const auto area = std::exchange (pending, {});
        if (area.isEmpty())
            return 0;

        if (pixels.getBounds() != window.getLocalBounds())
            pixels = juce::Image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);

        for (const auto& rectangle : area)
            pixels.clear (rectangle);

        juce::LowLevelGraphicsSoftwareRenderer context (pixels, {}, area);
        juce::Graphics g (context);
        window.paintEntireComponent (g, true);
        return pixelCount (area);
    }

    /** Paints what is pending, then compares the window's pixels, as the repaints so far have
        left them, with a full paint of the same state: a pixel that changed outside what was
        repainted, or a repaint drawn differently from a full paint, shows as a difference of
        more than `levels` in a channel. */
    ::testing::AssertionResult paintPendingAndMatchAFullPaint (int levels = 2)
    {
        paintPending();

        juce::Image full (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        {
            juce::Graphics g (full);
            window.paintEntireComponent (g, true);
        }

        const juce::Image::BitmapData accumulated (pixels, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData expected (full, juce::Image::BitmapData::readOnly);
        juce::Rectangle<int> differing;
        juce::int64 count = 0;
        for (int y = 0; y < full.getHeight(); ++y)
            for (int x = 0; x < full.getWidth(); ++x)
            {
                const auto a = accumulated.getPixelColour (x, y);
                const auto e = expected.getPixelColour (x, y);
                const auto largest = std::max ({ std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                                 std::abs (a.getBlue() - e.getBlue()), std::abs (a.getAlpha() - e.getAlpha()) });
                if (largest <= levels)
                    continue;
                ++count;
                differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : differing.getUnion ({ x, y, 1, 1 });
            }

        if (count == 0)
            return ::testing::AssertionSuccess();

        // Both pictures go to the renders folder for a person to compare.
        const auto folder = renderOutputFolder();
        writePng (pixels, folder.getChildFile ("partial-repaints.png"));
        writePng (full, folder.getChildFile ("full-paint.png"));
        return ::testing::AssertionFailure() << count << " pixels differ from a full paint, within " << differing.toString()
                                             << " (renders/partial-repaints.png against renders/full-paint.png)";
    }

    const juce::RectangleList<int>& getPendingArea() const noexcept { return pending; }
    const juce::Image& getPixels() const noexcept { return pixels; }

    static juce::int64 pixelCount (const juce::RectangleList<int>& area)
    {
        juce::int64 count = 0;
        for (const auto& rectangle : area)
            count += (juce::int64) rectangle.getWidth() * rectangle.getHeight();
        return count;
    }

private:
    class RepaintCollector : public juce::CachedComponentImage
    {
    public:
        RepaintCollector (juce::Component& windowToWatch, juce::RectangleList<int>& areaToFill)
            : watched (windowToWatch), area (areaToFill)
        {
        }

        void paint (juce::Graphics&) override {}
        void releaseResources() override {}

        bool invalidateAll() override
        {
            area.add (watched.getLocalBounds());
            return false;
        }

        bool invalidate (const juce::Rectangle<int>& rectangle) override
        {
            area.add (rectangle);
            return false;
        }

    private:
        juce::Component& watched;
        juce::RectangleList<int>& area;
    };

    juce::Component& window;
    juce::RectangleList<int> pending;
    juce::Image pixels;
};

} // namespace cindral::test
