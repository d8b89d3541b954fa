#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace cindral::ui
{

/** Part of a component's painting kept as an image of the device pixels it lands on, so that a
    paint copies it pixel for pixel instead of filling its paths again. Where the component sits
    between device pixels (its place in a window at a scale such as 1.4), the image is rendered
    at that same fraction of a pixel, so the copy looks exactly like a direct paint. */
class DevicePixelCache
{
public:
    /** Where a component's paint lands on the device pixels. */
    struct Placement
    {
        float scale = 0.0f;
        juce::Point<float> offset; // the fraction of a device pixel the component's origin falls on

        bool operator== (const Placement& other) const noexcept
        {
            return scale == other.scale && offset == other.offset;
        }

        /** Through every transform above the component; the window's own pixels start on a whole
            device pixel. */
        static Placement of (const juce::Component& component, juce::Graphics& g);

        /** The device pixels an area of the component covers, partly or wholly. */
        juce::Rectangle<int> pixelsOf (juce::Rectangle<float> area) const noexcept
        {
            return (area * scale + offset).getSmallestIntegerContainer();
        }

        /** From the component's coordinates to an image of its device pixels from `imageOrigin`. */
        juce::AffineTransform toImage (juce::Point<int> imageOrigin) const noexcept
        {
            return juce::AffineTransform::scale (scale).translated (offset - imageOrigin.toFloat());
        }

        /** Places such an image back in the component, pixel for pixel. */
        juce::AffineTransform fromImage (juce::Point<int> imageOrigin) const noexcept
        {
            return juce::AffineTransform::translation (imageOrigin.toFloat() - offset).scaled (1.0f / scale);
        }
    };

    /** Whether the image holds `area` (component coordinates) at `placement`, painted for
        `version`: whatever else the painting depends on. */
    bool holds (const Placement& placement, juce::Rectangle<float> area, float version) const noexcept;

    /** Renders `paint` over `area` and keeps only the rectangle of pixels it covered, since each
        copy blends every pixel of the image, transparent ones too. */
    void render (const Placement& placement, juce::Rectangle<float> area, float version,
                 const std::function<void (juce::Graphics&)>& paint);

    /** Draws `area` of `owner` as `paint` paints it, rendering the image first unless it already
        holds that area at this paint's placement for `version`. */
    void draw (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<float> area, float version,
               const std::function<void (juce::Graphics&)>& paint);

    /** Copies the image into a paint of its component. */
    void draw (juce::Graphics& g, float opacity = 1.0f) const;

    /** Blends the image into an ARGB image of the same device pixels whose top-left pixel is
        `pixelsOrigin` (device pixels from the component's origin, as this image's own), with the
        arithmetic of a software-rendered draw() but without its per-line edge tables, and in a
        loop the compiler can vectorise. For a component that builds a frame from many images. */
    void blendInto (const juce::Image::BitmapData& pixels, juce::Point<int> pixelsOrigin, float opacity = 1.0f) const;

    void clear();

private:
    Placement placement;
    juce::Rectangle<float> area;
    float version = 0.0f;
    juce::Image image;
    juce::Point<int> origin; // device pixels from the component's origin
};

} // namespace cindral::ui
