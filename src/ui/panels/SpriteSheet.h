#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace cindral::ui
{

/** Frames laid out in a grid in one embedded image. Drawn frames fit their rectangle keeping
    the cell's aspect; where the frame lands on more than 1.25 device pixels per cell pixel the
    "@2x" file is used when it exists, so the artwork stays crisp on large scales. That file is
    decoded off the message thread the first time a frame wants it, and only then: at common
    scales it is never needed, and its decode would take a core from the window opening. */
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

    /** Starts decoding the plain file off the message thread, so that it is ready, or nearly,
        when the first frame is drawn. */
    void decodeInBackground() const;

    /** The image used for a frame covering `devicePixelsPerCellPixel` device pixels per pixel
        of the nominal cell. Where that wants the "@2x" file and it is not in yet, its decode is
        started and the plain file is used, scaled, until it arrives. */
    juce::Image imageForScale (float devicePixelsPerCellPixel) const;

    void drawFrame (juce::Graphics& g, int frame, juce::Rectangle<float> area, float opacity, Mode mode) const;

    /** "name@2x.ext" for "name.ext". */
    static juce::String doubleResolutionName (const juce::String& fileName);

    /** Called on the message thread when the "@2x" file arrived from its background decode. */
    std::function<void()> onSharpImageArrived;

private:
    juce::Rectangle<int> cellOf (const juce::Image& image, int frame) const;

    const juce::String fileName;
    const int cellWidth, cellHeight, columns, rows, frameCount;
    mutable bool sharpImageRequested = false;
};

} // namespace cindral::ui
