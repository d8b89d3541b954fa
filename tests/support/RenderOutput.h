#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cindral::test
{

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

} // namespace cindral::test
