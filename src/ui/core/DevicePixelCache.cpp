/*
 * Keeps a painting as an image aligned to the device pixels and copies it on later paints. The
 * draw() that takes an owner works out the current placement, has holds() compare it and the
 * requested area and version with the stored ones, calls render() on a mismatch and then copies
 * the image. The plain draw() and blendInto() use what the last render() left without comparing
 * anything, so their caller has to check holds() first. Image positions are whole device pixels;
 * the fraction the component's origin falls on stays in the placement.
 */
#include "ui/core/DevicePixelCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined (__SSE2__) || defined (_M_X64)
 #include <emmintrin.h>
 #define CINDRAL_BLEND_WITH_SSE2 1
#endif

namespace cindral::ui
{

namespace
{
    /** Premultiplied source over destination as the software renderer's pixel blend computes it:
        each channel of the source scaled by `extraAlpha` / 256 (1..256), the destination's by
        (256 - the scaled source alpha) / 256, the sum clamped at 255. Every product fits 16 bits,
        so with SSE2 it runs on four pixels at a time in 16-bit lanes. */
    void blendRow (std::uint8_t* destination, const std::uint8_t* source, int pixelCount, int extraAlpha) noexcept
    {
        constexpr int kChannels = 4;
        int p = 0;

       #if CINDRAL_BLEND_WITH_SSE2
        // The shuffles below take lane 3 of each pixel as its alpha, so they depend on this byte
        // order.
        static_assert (juce::PixelARGB::indexA == 3, "alpha in the top byte of each pixel");
        const auto zero = _mm_setzero_si128();
        const auto extra = _mm_set1_epi16 ((short) extraAlpha);
        const auto full = _mm_set1_epi16 (256);

        const auto blendTwo = [&] (__m128i src, __m128i dst)
        {
            // The product is at most 255 * 256 = 65280, so its low 16 bits hold all of it and the
            // unsigned shift gives the scaled channel.
            src = _mm_srli_epi16 (_mm_mullo_epi16 (src, extra), 8);
            // Each pixel's alpha in all four of its lanes.
            auto alpha = _mm_shufflelo_epi16 (src, _MM_SHUFFLE (3, 3, 3, 3));
            alpha = _mm_shufflehi_epi16 (alpha, _MM_SHUFFLE (3, 3, 3, 3));
            const auto kept = _mm_srli_epi16 (_mm_mullo_epi16 (dst, _mm_sub_epi16 (full, alpha)), 8);
            return _mm_add_epi16 (src, kept);
        };

        for (; p + 4 <= pixelCount; p += 4)
        {
            const auto src = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + p * kChannels));
            const auto dst = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (destination + p * kChannels));
            const auto low = blendTwo (_mm_unpacklo_epi8 (src, zero), _mm_unpacklo_epi8 (dst, zero));
            const auto high = blendTwo (_mm_unpackhi_epi8 (src, zero), _mm_unpackhi_epi8 (dst, zero));
            // A lane holds at most 255 + 255 = 510; packing saturates it to 255, as std::min does
            // in the loop below.
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (destination + p * kChannels), _mm_packus_epi16 (low, high));
        }
       #endif

        // Takes the pixels left over from the groups of four, or the whole row without SSE2, so
        // its rounding must stay the same as above. With extraAlpha 128, a source channel of 100
        // at alpha 128 over a destination of 200 gives 50 + ((200 * 192) >> 8) = 200.
        for (; p < pixelCount; ++p)
        {
            const auto* src = source + p * kChannels;
            auto* dst = destination + p * kChannels;
            const auto remaining = 256 - ((src[juce::PixelARGB::indexA] * extraAlpha) >> 8);
            for (int c = 0; c < kChannels; ++c)
                dst[c] = (std::uint8_t) std::min (255, ((src[c] * extraAlpha) >> 8) + ((dst[c] * remaining) >> 8));
        }
    }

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
    // `scale` counts device pixels per component unit, so dividing it by that unit's length in the
    // window gives device pixels per window unit. At scale 1.4 and unit length 1, an origin at 33
    // lands on 46.2 and leaves the fraction 0.2. The lower bound prevents a division by zero when
    // a transform collapses the component.
    const auto device = origin * (scale / juce::jmax (unit.getDistanceFromOrigin(), 1.0e-6f));
    return { scale, { device.x - std::floor (device.x), device.y - std::floor (device.y) } };
}

bool DevicePixelCache::holds (const Placement& placementToCheck, juce::Rectangle<float> areaToCheck, float versionToCheck) const noexcept
{
    // Floats are compared exactly, so even a tiny shift in placement renders again instead of
    // reusing pixels made for another fraction.
    return image.isValid() && placement == placementToCheck && area == areaToCheck && version == versionToCheck;
}

void DevicePixelCache::render (const Placement& newPlacement, juce::Rectangle<float> newArea, float newVersion,
                               const std::function<void (juce::Graphics&)>& paint)
{
    placement = newPlacement;
    area = newArea;
    version = newVersion;

    const auto pixels = placement.pixelsOf (area);
    image = juce::Image (juce::Image::ARGB, juce::jmax (pixels.getWidth(), 1), juce::jmax (pixels.getHeight(), 1), true);
    {
        // The scope ends the Graphics before coveredPixels() reads the image, so that no drawing
        // is still outstanding.
        juce::Graphics g (image);
        g.addTransform (placement.toImage (pixels.getPosition()));
        paint (g);
    }

    auto covered = coveredPixels (image);
    // One transparent pixel keeps the image valid when nothing was painted; an invalid one would
    // fail holds() and be rendered again at every draw.
    if (covered.isEmpty())
        covered = { 1, 1 };

    image = image.getClippedImage (covered);
    // The covered rectangle counts from the image's corner: if the image began at -2 and its first
    // covered column is 5, the origin becomes 3.
    origin = pixels.getPosition() + covered.getPosition();
}

void DevicePixelCache::draw (juce::Graphics& g, const juce::Component& owner, juce::Rectangle<float> areaToDraw, float versionToDraw,
                             const std::function<void (juce::Graphics&)>& paint)
{
    const auto placementNow = Placement::of (owner, g);
    if (! holds (placementNow, areaToDraw, versionToDraw))
        render (placementNow, areaToDraw, versionToDraw, paint);

    // `paint` ran only on a mismatch, so a change in what it draws shows up only if the caller
    // also passes a different version.
    draw (g);
}

void DevicePixelCache::draw (juce::Graphics& g, float opacity) const
{
    if (! image.isValid())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    // The image already lies on the device pixel grid, so nearest-pixel sampling is enough and
    // smoothing could only soften it.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.setOpacity (juce::jlimit (0.0f, 1.0f, opacity));
    g.drawImageTransformed (image, placement.fromImage (origin));
}

void DevicePixelCache::blendInto (const juce::Image::BitmapData& pixels, juce::Point<int> pixelsOrigin, float opacity) const
{
    if (! image.isValid() || pixels.pixelFormat != juce::Image::ARGB)
        return;

    // The renderer's alpha for an opacity, as its edge tables apply it: the first pixel of a row
    // scaled by (alpha + 1) / 256, the rest by that times 255 / 256, and as opaque from 254 up.
    const auto alpha = (int) juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, opacity)).getAlpha();
    const auto firstPixelAlpha = alpha + 1;
    // Alpha 128 gives 129 for the first pixel and (255 * 129) >> 8 = 128 for the rest; alpha 254
    // gives 254 for the rest, which is raised to 256 and leaves the source unscaled.
    const auto restLevel = (255 * (alpha + 1)) >> 8;
    const auto extraAlpha = restLevel >= 0xfe ? 256 : restLevel;

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto target = juce::Rectangle<int> (pixels.width, pixels.height)
                            .getIntersection (image.getBounds() + origin - pixelsOrigin);

    for (int y = target.getY(); y < target.getBottom(); ++y)
    {
        // Both origins count from the component, so their difference leads from target to source:
        // with pixelsOrigin.x 2 and origin.x 5 the image starts at target column 3, and 3 + 2 - 5
        // = 0.
        const auto sourceX = target.getX() + pixelsOrigin.x - origin.x;
        const auto sourceY = y + pixelsOrigin.y - origin.y;
        auto* destination = pixels.getPixelPointer (target.getX(), y);
        const auto* sourcePixels = source.getPixelPointer (sourceX, sourceY);
        blendRow (destination, sourcePixels, 1, firstPixelAlpha);
        blendRow (destination + pixels.pixelStride, sourcePixels + source.pixelStride, target.getWidth() - 1, extraAlpha);
    }
}

void DevicePixelCache::clear()
{
    // Dropping the image is enough: holds() is false without a valid one, whatever placement, area
    // and version remain.
    image = {};
}

} // namespace cindral::ui
