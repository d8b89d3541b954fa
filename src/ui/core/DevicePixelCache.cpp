#include "ui/core/DevicePixelCache.h"

#include <cmath>

namespace cindral::ui
{

namespace
{
    /** The smallest rectangle holding every pixel that is not fully transparent. */
    juce::Rectangle<int> coveredPixels (const juce::Image& image)
    {
        juce::Rectangle<int> covered;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < pixels.height; ++y)
        {
            int left = -1, right = -1;
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0)
                {
                    left = left < 0 ? x : left;
                    right = x;
                }

            if (left >= 0)
                covered = covered.isEmpty() ? juce::Rectangle<int> (left, y, right - left + 1, 1)
                                            : covered.getUnion ({ left, y, right - left + 1, 1 });
        }

        return covered;
    }
}

DevicePixelCache::Placement DevicePixelCache::Placement::of (const juce::Component& component, juce::Graphics& g)
{
    const auto* window = component.getTopLevelComponent();
    const auto origin = window->getLocalPoint (&component, juce::Point<float>());
    const auto unit = window->getLocalPoint (&component, juce::Point<float> (1.0f, 0.0f)) - origin;
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto device = origin * (scale / juce::jmax (unit.getDistanceFromOrigin(), 1.0e-6f));
    return { scale, { device.x - std::floor (device.x), device.y - std::floor (device.y) } };
}

bool DevicePixelCache::holds (const Placement& placementToCheck, juce::Rectangle<float> areaToCheck, float versionToCheck) const noexcept
{
    return image.isValid() && placement == placementToCheck && area == areaToCheck && version == versionToCheck;
}

void DevicePixelCache::render (const Placement& newPlacement, juce::Rectangle<float> newArea, float newVersion,
                               const std::function<void (juce::Graphics&)>& paint)
{
    placement = newPlacement;
    area = newArea;
    version = newVersion;

    const auto pixels = (area * placement.scale + placement.offset).getSmallestIntegerContainer();
    image = juce::Image (juce::Image::ARGB, juce::jmax (pixels.getWidth(), 1), juce::jmax (pixels.getHeight(), 1), true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (placement.scale).translated (placement.offset - pixels.getPosition().toFloat()));
        paint (g);
    }

    auto covered = coveredPixels (image);
    if (covered.isEmpty())
        covered = { 1, 1 };

    image = image.getClippedImage (covered);
    origin = pixels.getPosition() + covered.getPosition();
}

void DevicePixelCache::draw (juce::Graphics& g, float opacity) const
{
    if (! image.isValid())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacity));
    g.drawImageTransformed (image, juce::AffineTransform::translation (origin.toFloat() - placement.offset).scaled (1.0f / placement.scale));
}

void DevicePixelCache::clear()
{
    image = {};
}

} // namespace cindral::ui
