// Reads back from the X server what a host shows of the editor at scale 1 and compares it with
// the editor's reference image, region by region, as the editor's own tests do: a blank window
// or JUCE's generic editor fails, a few pixels of anti-aliasing do not.
//
// Usage: cindral_compare_screenshot <x> <y> <reference.png> <screenshot.png to write>

#include "ScreenCapture.h"
#include "support/EditorRegions.h"
#include "support/ReferenceImage.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: cindral_compare_screenshot <x> <y> <reference.png> <screenshot.png>\n";
        return 2;
    }

    const auto reference = juce::File (juce::String (argv[3]));
    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    if (! expected.isValid())
    {
        std::cerr << "cannot read " << argv[3] << "\n";
        return 2;
    }

    juce::Image shown;
    try
    {
        shown = cindral::tools::captureScreenArea (expected.getBounds().withPosition (std::atoi (argv[1]), std::atoi (argv[2])));
    }
    catch (const juce::String& error)
    {
        std::cerr << error << "\n";
        return 2;
    }
    cindral::test::writePng (shown, juce::File (juce::String (argv[4])));

    // The oven behind the mascot moves by itself, and while the host plays, the LFO's playhead
    // and the spectrum do.
    cindral::test::ImageTolerance tolerance;
    tolerance.moving = { cindral::test::ovenInterior (1.0f), cindral::test::lfoPreview (1.0f),
                         cindral::ui::layout::spectrumPanel };
    const auto result = cindral::test::looksLike (shown.convertedToFormat (juce::Image::ARGB),
                                                  expected.convertedToFormat (juce::Image::ARGB), argv[4], tolerance,
                                                  cindral::test::editorLayoutRegions (1.0f));
    std::cout << (result ? juce::String ("the window looks like the reference") : juce::String (result.message())) << "\n";
    return result ? 0 : 1;
}
