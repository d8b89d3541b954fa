#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdlib>

namespace cindral::test
{

/** How far a render may drift from its reference before the look counts as changed. Text and
    anti-aliasing differ slightly between machines; a moved control, a new colour or a missing
    layer changes far more than this. */
struct ImageTolerance
{
    double meanChannelDifference = 1.0;  // average over every channel of every pixel, 0..255
    double changedPixelFraction = 0.0005; // pixels whose largest channel difference exceeds 32
};

inline juce::File referenceImageFolder()
{
    return juce::File (CINDRAL_TEST_SOURCE_DIR).getChildFile ("references");
}

/** Where every render is written, so a person can look at it after the run. */
inline juce::File renderOutputFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("renders");
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

/** Whether two renders look alike within the tolerance the reference images allow. */
inline ::testing::AssertionResult looksLike (const juce::Image& rendered, const juce::Image& expected,
                                             const juce::String& name, ImageTolerance tolerance = {})
{
    if (expected.getBounds() != rendered.getBounds())
        return ::testing::AssertionFailure() << name << ": size " << rendered.getWidth() << "x" << rendered.getHeight()
                                             << ", reference " << expected.getWidth() << "x" << expected.getHeight();

    const juce::Image::BitmapData actualPixels (rendered, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData expectedPixels (expected, juce::Image::BitmapData::readOnly);
    double differenceSum = 0.0;
    long changedPixels = 0;
    for (int y = 0; y < rendered.getHeight(); ++y)
    {
        for (int x = 0; x < rendered.getWidth(); ++x)
        {
            const auto a = actualPixels.getPixelColour (x, y);
            const auto e = expectedPixels.getPixelColour (x, y);
            const int channelDifferences[] { std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                             std::abs (a.getBlue() - e.getBlue()), std::abs (a.getAlpha() - e.getAlpha()) };
            int largest = 0;
            for (auto d : channelDifferences)
            {
                differenceSum += d;
                largest = std::max (largest, d);
            }
            changedPixels += largest > 32 ? 1 : 0;
        }
    }

    const double pixelCount = double (rendered.getWidth()) * rendered.getHeight();
    const double meanDifference = differenceSum / (pixelCount * 4.0);
    const double changedFraction = changedPixels / pixelCount;
    if (meanDifference > tolerance.meanChannelDifference || changedFraction > tolerance.changedPixelFraction)
        return ::testing::AssertionFailure() << name << " drifted from what was expected: mean channel difference "
                                             << meanDifference << " (allowed " << tolerance.meanChannelDifference
                                             << "), changed pixels " << changedFraction * 100.0 << " % (allowed "
                                             << tolerance.changedPixelFraction * 100.0 << " %)";

    return ::testing::AssertionSuccess();
}

/** Compares a render with tests/references/<name>.png. With CINDRAL_UPDATE_REFERENCES=1 in the
    environment the render replaces the reference instead (review the new file before committing
    it). The render is always written to the build's renders folder. */
inline ::testing::AssertionResult matchesReferenceImage (const juce::Image& rendered,
                                                         const juce::String& name,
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

    auto result = looksLike (rendered, expected, name, tolerance);
    if (! result)
        result << "; render at " << output.getFullPathName();
    return result;
}

/** Writes a render that another test's reference stands for (a screenshot of the same editor, say)
    to the renders folder as <renderName>.png and compares it with tests/references/<referenceName>.png,
    which it never replaces. */
inline ::testing::AssertionResult resemblesReferenceImage (const juce::Image& rendered, const juce::String& renderName,
                                                           const juce::String& referenceName, ImageTolerance tolerance)
{
    const auto output = renderOutputFolder().getChildFile (renderName + ".png");
    if (! writePng (rendered, output))
        return ::testing::AssertionFailure() << "could not write " << output.getFullPathName();

    const auto expected = juce::ImageFileFormat::loadFrom (referenceImageFolder().getChildFile (referenceName + ".png"));
    if (! expected.isValid())
        return ::testing::AssertionFailure() << "no reference image " << referenceName;

    auto result = looksLike (rendered, expected, renderName, tolerance);
    if (! result)
        result << "; render at " << output.getFullPathName();
    return result;
}

} // namespace cindral::test
