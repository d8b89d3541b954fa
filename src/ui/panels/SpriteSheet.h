#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace cindral::ui
{

/** Frames laid out in a grid in one embedded image. Drawn frames fit their rectangle keeping
    the cell's aspect; where the frame lands on more than 1.25 device pixels per cell pixel the
    "@2x" file is used when it exists, so the artwork stays crisp on large scales. */
class SpriteSheet
{
public:
    enum class Mode
    {
        Image,
        /** The cell's alpha filled with the brush set on the context: a tinted silhouette. */
        Mask
    };

    SpriteSheet (juce::String fileName, int cellWidth, int cellHeight, int columns, int rows, int frameCount);

    /** Whether the image loads. */
    bool isValid() const;

    int getFrameCount() const noexcept { return frameCount; }

    /** Starts decoding the "@2x" file off the message thread; until it is in, frames that want
        it are drawn from the plain file, scaled. `onReady` is called on the message thread when
        it arrives (not when it was already in). */
    void decodeSharpImageInBackground (std::function<void()> onReady) const;

    /** The image used for a frame covering `devicePixelsPerCellPixel` device pixels per pixel
        of the nominal cell. */
    juce::Image imageForScale (float devicePixelsPerCellPixel) const;

    void drawFrame (juce::Graphics& g, int frame, juce::Rectangle<float> area, float opacity, Mode mode) const;

    /** "name@2x.ext" for "name.ext". */
    static juce::String doubleResolutionName (const juce::String& fileName);

private:
    juce::Rectangle<int> cellOf (const juce::Image& image, int frame) const;

    const juce::String fileName;
    const int cellWidth, cellHeight, columns, rows, frameCount;
};

} // namespace cindral::ui
