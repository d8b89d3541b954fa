#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
