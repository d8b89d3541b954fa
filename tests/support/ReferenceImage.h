#pragma once

#include "support/RenderOutput.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace cindral::test
{

/** A part of an image that is judged on its own: a control's or a module's rectangle. */
struct ImageRegion
{
    juce::String name;
    juce::Rectangle<int> area;
};

/** How far a render may drift from its reference before the look counts as changed.

    The image is judged region by region: every named region the caller gives (the controls and
    modules of a layout) and a grid of 16-pixel tiles over all of it. On a dark interface a
    missing, moved or recoloured control moves its pixels by a few tens of levels at most, so a
    pixel counts as changed when any channel moves by more than `levels`, and a region fails when
    more than `share` of its pixels plus `pixels` changed. Anti-aliasing moves a handful of
    pixels at an edge; a missing control moves most of its region.

    Under `fontsMayDiffer` (the editor drawn by another platform's font renderer) a region whose
    reference holds sharp light detail, which is where text is, is judged by its mean colour
    instead: each channel's mean may move by `meanLevels`, so a label drawn in other glyphs
    passes and a missing or recoloured one does not. Under `softer` (a render known to be less
    sharp than its reference) every region is judged that way. Regions that meet one of the
    `moving` areas, which change by themselves between two moments (the oven turning behind the
    mascot, the LFO's playhead and the spectrum while a host plays), are left out. */
struct ImageTolerance
{
    enum class Rule { strict, fontsMayDiffer, softer };

    Rule rule = Rule::strict;
    int levels = 12;
    double share = 0.02;
    int pixels = 2;
    double meanLevels = 6.0;
    std::vector<juce::Rectangle<int>> moving {};
};

/** The editor as another platform's font renderer draws it (the Windows build under Wine): its
    heavy title a pixel wider moves a 16-pixel tile's mean by up to 11 levels, while a missing or
    recoloured label moves it by 30 and more. */
inline ImageTolerance fontsOfAnotherPlatform()
{
    ImageTolerance tolerance;
    tolerance.rule = ImageTolerance::Rule::fontsMayDiffer;
    tolerance.meanLevels = 12.0;
    return tolerance;
}

namespace detail
{
    constexpr int kTileSize = 16;
    constexpr int kTextReach = 3;

    inline int luminance (juce::Colour c)
    {
        return (c.getRed() * 3 + c.getGreen() * 6 + c.getBlue()) / 10;
    }

    /** Whether a region of the reference holds sharp light detail (text, thin light marks):
        light pixels beside a much darker neighbour. */
    inline bool holdsLightDetail (const juce::Image::BitmapData& pixels, juce::Rectangle<int> area)
    {
        constexpr int lightLevel = 60, edgeContrast = 30, detailPixels = 4;
        int found = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto level = luminance (pixels.getPixelColour (x, y));
                if (level < lightLevel)
                    continue;
                const juce::Point<int> neighbours[] { { x - 1, y }, { x + 1, y }, { x, y - 1 }, { x, y + 1 } };
                for (auto n : neighbours)
                    if (n.x >= 0 && n.y >= 0 && n.x < pixels.width && n.y < pixels.height
                        && level - luminance (pixels.getPixelColour (n.x, n.y)) > edgeContrast)
                    {
                        if (++found >= detailPixels)
                            return true;
                        break;
                    }
            }
        return false;
    }

    struct RegionVerdict
    {
        juce::String description;
        bool passed = true;
    };

    inline RegionVerdict judgeRegion (const juce::Image::BitmapData& actual, const juce::Image::BitmapData& expected,
                                      const ImageRegion& region, const ImageTolerance& tolerance)
    {
        const auto area = region.area.getIntersection ({ actual.width, actual.height });
        if (area.isEmpty())
            return {};

        long changed = 0;
        double sums[2][4] {};
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto a = actual.getPixelColour (x, y);
                const auto e = expected.getPixelColour (x, y);
                const int channels[2][4] { { a.getRed(), a.getGreen(), a.getBlue(), a.getAlpha() },
                                           { e.getRed(), e.getGreen(), e.getBlue(), e.getAlpha() } };
                int largest = 0;
                for (int c = 0; c < 4; ++c)
                {
                    largest = std::max (largest, std::abs (channels[0][c] - channels[1][c]));
                    sums[0][c] += channels[0][c];
                    sums[1][c] += channels[1][c];
                }
                changed += largest > tolerance.levels ? 1 : 0;
            }

        const auto count = (double) area.getWidth() * area.getHeight();
        // Text that starts just beyond the region's edge may reach into it in other glyphs.
        if (std::any_of (tolerance.moving.begin(), tolerance.moving.end(), [&] (auto moving) { return moving.intersects (area); }))
            return {};

        const auto byMean = tolerance.rule == ImageTolerance::Rule::softer
                         || (tolerance.rule == ImageTolerance::Rule::fontsMayDiffer
                             && holdsLightDetail (expected, area.expanded (kTextReach).getIntersection ({ expected.width, expected.height })));
        juce::String where = region.name + " " + area.toString();

        if (byMean)
        {
            double shift = 0.0;
            for (int c = 0; c < 4; ++c)
                shift = std::max (shift, std::abs (sums[0][c] - sums[1][c]) / count);
            if (shift <= tolerance.meanLevels)
                return {};
            return { where + ": mean colour moved " + juce::String (shift, 1) + " levels (allowed "
                         + juce::String (tolerance.meanLevels, 1) + ")", false };
        }

        const auto allowed = (long) (tolerance.share * count) + tolerance.pixels;
        if (changed <= allowed)
            return {};
        return { where + ": " + juce::String (changed) + " of " + juce::String ((long) count) + " pixels changed (allowed "
                     + juce::String (allowed) + ")", false };
    }

    inline std::vector<ImageRegion> tilesOver (juce::Rectangle<int> bounds)
    {
        std::vector<ImageRegion> tiles;
        for (int y = 0; y < bounds.getHeight(); y += kTileSize)
            for (int x = 0; x < bounds.getWidth(); x += kTileSize)
                tiles.push_back ({ "tile", juce::Rectangle<int> (x, y, kTileSize, kTileSize).getIntersection (bounds) });
        return tiles;
    }
}

inline juce::File referenceImageFolder()
{
    return juce::File (CINDRAL_TEST_SOURCE_DIR).getChildFile ("references");
}

/** Whether two renders look alike: every region of `regions` and every tile passes. */
inline ::testing::AssertionResult looksLike (const juce::Image& rendered, const juce::Image& expected,
                                             const juce::String& name, ImageTolerance tolerance = {},
                                             const std::vector<ImageRegion>& regions = {})
{
    if (expected.getBounds() != rendered.getBounds())
        return ::testing::AssertionFailure() << name << ": size " << rendered.getWidth() << "x" << rendered.getHeight()
                                             << ", reference " << expected.getWidth() << "x" << expected.getHeight();

    const juce::Image::BitmapData actualPixels (rendered, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData expectedPixels (expected, juce::Image::BitmapData::readOnly);

    auto judged = regions;
    const auto tiles = detail::tilesOver (rendered.getBounds());
    judged.insert (judged.end(), tiles.begin(), tiles.end());

    juce::StringArray failures;
    for (const auto& region : judged)
        if (const auto verdict = detail::judgeRegion (actualPixels, expectedPixels, region, tolerance); ! verdict.passed)
            failures.add (verdict.description);

    if (failures.isEmpty())
        return ::testing::AssertionSuccess();

    constexpr int shown = 6;
    auto result = ::testing::AssertionFailure() << name << " drifted from what was expected in " << failures.size()
                                                << " regions: " << failures.joinIntoString ("; ", 0, shown);
    if (failures.size() > shown)
        result << "; ...";
    return result;
}

/** Compares a render with tests/references/<name>.png. With CINDRAL_UPDATE_REFERENCES=1 in the
    environment the render replaces the reference instead (review the new file before committing
    it). The render is always written to the build's renders folder. */
inline ::testing::AssertionResult matchesReferenceImage (const juce::Image& rendered,
                                                         const juce::String& name,
                                                         const std::vector<ImageRegion>& regions,
                                                         ImageTolerance tolerance = {})
{
    const auto fileName = name + ".png";
    const auto output = renderOutputFolder().getChildFile (fileName);
    if (! writePng (rendered, output))
        return ::testing::AssertionFailure() << "could not write " << output.getFullPathName();

    const auto reference = referenceImageFolder().getChildFile (fileName);
    if (const char* update = std::getenv ("CINDRAL_UPDATE_REFERENCES"); update != nullptr && juce::String (update) == "1")
    {
        if (! writePng (rendered, reference))
            return ::testing::AssertionFailure() << "could not write " << reference.getFullPathName();
        return ::testing::AssertionSuccess() << "reference updated";
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    if (! expected.isValid())
        return ::testing::AssertionFailure() << "no reference image " << reference.getFullPathName()
                                             << " (run with CINDRAL_UPDATE_REFERENCES=1 to create it)";

    auto result = looksLike (rendered, expected, name, tolerance, regions);
    if (! result)
        result << "; render at " << output.getFullPathName();
    return result;
}

inline ::testing::AssertionResult matchesReferenceImage (const juce::Image& rendered, const juce::String& name,
                                                         ImageTolerance tolerance = {})
{
    return matchesReferenceImage (rendered, name, {}, tolerance);
}

/** Writes a render that another test's reference stands for (a screenshot of the same editor, say)
    to the renders folder as <renderName>.png and compares it with tests/references/<referenceName>.png,
    which it never replaces. */
inline ::testing::AssertionResult resemblesReferenceImage (const juce::Image& rendered, const juce::String& renderName,
                                                           const juce::String& referenceName, ImageTolerance tolerance,
                                                           const std::vector<ImageRegion>& regions = {})
{
    const auto output = renderOutputFolder().getChildFile (renderName + ".png");
    if (! writePng (rendered, output))
        return ::testing::AssertionFailure() << "could not write " << output.getFullPathName();

    const auto expected = juce::ImageFileFormat::loadFrom (referenceImageFolder().getChildFile (referenceName + ".png"));
    if (! expected.isValid())
        return ::testing::AssertionFailure() << "no reference image " << referenceName;

    auto result = looksLike (rendered, expected, renderName, tolerance, regions);
    if (! result)
        result << "; render at " << output.getFullPathName();
    return result;
}

} // namespace cindral::test
