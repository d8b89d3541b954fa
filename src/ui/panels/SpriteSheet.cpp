/*
 * Draws single frames from a grid image, picking between a plain and a sharper file by how large
 * the frame lands on screen. drawFrame asks imageForScale for the image, cellOf for the frame's
 * source rectangle, then fits that cell into the target area. Images come from the shared
 * ResourceCache, so a sheet holds only names, grid numbers and a flag for the one request of the
 * sharper file.
 */
#include "ui/panels/SpriteSheet.h"

#include "ui/resources/ResourceCache.h"

#include <utility>

namespace cindral::ui
{

SpriteSheet::SpriteSheet (juce::String name, int width, int height, int columnCount, int rowCount, int frames)
    : fileName (std::move (name)),
      cellWidth (width),
      cellHeight (height),
      columns (columnCount),
      rows (rowCount),
      frameCount (frames)
{
}

bool SpriteSheet::isValid() const
{
    return ResourceCache::getInstance().getImage (fileName).isValid();
}

juce::String SpriteSheet::doubleResolutionName (const juce::String& name)
{
    const auto dot = name.lastIndexOfChar ('.');
    return dot < 0 ? name + "@2x" : name.substring (0, dot) + "@2x" + name.substring (dot);
}

void SpriteSheet::decodeInBackground() const
{
    ResourceCache::getInstance().decodeImageInBackground (fileName, {});
}

juce::Image SpriteSheet::imageForScale (float devicePixelsPerCellPixel) const
{
    auto& cache = ResourceCache::getInstance();

    if (devicePixelsPerCellPixel > kDoubleResolutionAbove)
    {
        const auto sharpName = doubleResolutionName (fileName);
        if (! sharpImageRequested)
        {
            // Asked once: every frame drawn while it decodes would otherwise add a call back.
            sharpImageRequested = true;
            cache.decodeImageInBackground (sharpName, onSharpImageArrived);
        }

        // An invalid result falls through to the plain file, so a frame can still be drawn
        // meanwhile.
        if (auto sharper = cache.getImageUnlessDecoding (sharpName); sharper.isValid())
            return sharper;
    }

    return cache.getImage (fileName);
}

// Cell size comes from the image's real pixels, not the nominal cell, so the same grid works for
// both files. With 4 columns and 2 rows in a 400 x 200 image, frame 6 is column 2, row 1: the cell
// at (200, 100), 100 x 100. An out-of-range frame is clamped to the first or last. The clamp needs
// a frameCount of at least 1, which drawFrame checks first.
juce::Rectangle<int> SpriteSheet::cellOf (const juce::Image& image, int frame) const
{
    const auto columnCount = juce::jmax (columns, 1);
    const auto width = image.getWidth() / columnCount;
    const auto height = image.getHeight() / juce::jmax (rows, 1);
    const auto index = juce::jlimit (0, frameCount - 1, frame);
    return { (index % columnCount) * width, (index / columnCount) * height, width, height };
}

void SpriteSheet::drawFrame (juce::Graphics& g, int frame, juce::Rectangle<float> area, float opacity, Mode mode) const
{
    if (frameCount <= 0 || area.isEmpty() || opacity <= 0.0f)
        return;

    // Measured in device pixels: the editor draws its canvas through a scaling transform.
    const auto deviceWidth = area.getWidth() * g.getInternalContext().getPhysicalPixelScaleFactor();
    // An area 60 wide at a scale factor of 2 covers 120 device pixels; over a 64 pixel cell that
    // is 1.875.
    const auto image = imageForScale (cellWidth > 0 ? deviceWidth / (float) cellWidth : 1.0f);
    if (! image.isValid())
        return;

    const auto cell = cellOf (image, frame);
    // An image smaller than its grid gives empty cells, which would divide by zero in the fit
    // below.
    if (cell.isEmpty())
        return;

    // The smaller ratio wins: a 100 x 100 cell in a 50 x 30 area is scaled by 0.3 to 30 x 30 and
    // centred.
    const auto fit = juce::jmin (area.getWidth() / (float) cell.getWidth(), area.getHeight() / (float) cell.getHeight());
    const auto target = juce::Rectangle<float> ((float) cell.getWidth() * fit, (float) cell.getHeight() * fit)
                            .withCentre (area.getCentre())
                            .toNearestInt();

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (opacity);
    g.drawImage (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                 cell.getX(), cell.getY(), cell.getWidth(), cell.getHeight(), mode == Mode::Mask);
}

} // namespace cindral::ui
