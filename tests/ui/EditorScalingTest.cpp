#include "ui/UiTestSupport.h"
#include "ui/editor/CindralEditor.h"
#include "ui/editor/EditorEnvironment.h"
#include "ui/editor/EditorLayout.h"
#include "ui/editor/InterfaceSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cindral
{
namespace
{

const juce::Rectangle<int> kFullHdDisplay { 0, 0, 1920, 1040 };
const juce::Rectangle<int> kLargeDisplay { 0, 0, 3840, 2160 };

/** What a host does to the editor: a window size, or a content scale for a high-density screen. */
class EditorScaling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::interfaceSettingsFile().deleteFile();
        useDisplay (kLargeDisplay);
    }

    void TearDown() override
    {
        ui::EditorEnvironment::current() = ui::EditorEnvironment::desktop();
        ui::interfaceSettingsFile().deleteFile();
    }

    static void useDisplay (juce::Rectangle<int> area)
    {
        ui::EditorEnvironment::current().mainDisplayArea = [area] { return area; };
    }

    /** The editor of a fresh instance at this scale, painted on a screen with this many device
        pixels per window pixel, after its tweens have settled. */
    static juce::Image paintAt (float editorScale, float contentScale)
    {
        CindralProcessor processor;
        processor.editorScale = editorScale;
        CindralEditor editor (processor);
        ui::test::settle (editor.getAnimations());
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, contentScale);
    }
};

/** Share of the pixels outside `leftOut` whose colour differs at all. The grain is faint, so a
    wrong choice of artwork changes only a few steps of many pixels. */
double shareOfDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> leftOut)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    long long different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            different += ! leftOut.contains (x, y) && da.getPixelColour (x, y) != db.getPixelColour (x, y) ? 1 : 0;
    return (double) different / ((double) a.getWidth() * a.getHeight());
}

// A host on a high-density screen hands the editor a content scale, and the window's device
// pixels grow by it. The editor must draw them as it draws its own scale: artwork from the
// "@2x" files above 1.25 device pixels per canvas pixel, text and shapes at device resolution.
// So an editor at 0.8 on a screen of scale 2 looks like one at 1.6 on a screen of scale 1.
TEST_F (EditorScaling, UnderAHostsContentScaleItDrawsLikeAnEditorAtTheWholeScale)
{
    struct Case { float editorScale, contentScale; };
    for (const auto c : { Case { 0.8f, 2.0f }, Case { 1.0f, 1.5f }, Case { 0.8f, 1.5f } })
    {
        const auto underContentScale = paintAt (c.editorScale, c.contentScale);
        const auto atWholeScale = paintAt (c.editorScale * c.contentScale, 1.0f);

        const auto label = juce::String (c.editorScale) + " x " + juce::String (c.contentScale);
        ASSERT_EQ (underContentScale.getBounds(), atWholeScale.getBounds()) << label;
        // The mascot's layers are composed in device pixels and placed with a sub-pixel offset
        // that the two routes round differently, by a level or two; its artwork's choice of
        // file is checked with the mascot's own tests.
        const auto mascot = (ui::layout::roosterHero.toFloat() * c.editorScale * c.contentScale).getSmallestIntegerContainer();
        EXPECT_LT (shareOfDifferentPixels (underContentScale, atWholeScale, mascot), 0.002) << label;
    }
}

// The corner resizer goes through the same limits as a host's resize: the canvas' shape, at
// least 900 pixels wide, at most what fits the display.
TEST_F (EditorScaling, TheCornerResizerKeepsTheShapeWithinTheLimits)
{
    useDisplay (kFullHdDisplay);
    CindralProcessor processor;
    processor.editorScale = 1.0f;
    CindralEditor editor (processor);

    juce::ResizableCornerComponent* corner = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* resizer = dynamic_cast<juce::ResizableCornerComponent*> (child))
            corner = resizer;
    ASSERT_NE (corner, nullptr);
    EXPECT_TRUE (corner->isVisible());
    EXPECT_EQ (corner->getBounds().getBottomRight(), editor.getLocalBounds().getBottomRight());

    // The largest scale on 1920 x 1040 leaves 80 px of the height for the window's bars.
    const auto largest = (1040.0f - 80.0f) / 748.0f;
    struct Drag { float dx, dy; int width, height; float scale; };
    for (const auto drag : { Drag { -1000.0f, -1000.0f, 900, 561, 0.75f },
                             Drag { 300.0f, 0.0f, 1200, 748, 1.0f },
                             Drag { 5000.0f, 5000.0f, (int) std::floor (1200.0f * largest), (int) std::floor (748.0f * largest), largest } })
    {
        ui::test::Pointer pointer (*corner);
        const auto grip = corner->getLocalBounds().getCentre().toFloat();
        pointer.press (grip);
        pointer.drag (grip + juce::Point<float> (drag.dx, drag.dy));
        pointer.release (grip + juce::Point<float> (drag.dx, drag.dy));

        const auto label = juce::String (drag.dx) + ", " + juce::String (drag.dy);
        EXPECT_NEAR (editor.getWidth(), drag.width, 1) << label;
        EXPECT_NEAR (editor.getHeight(), drag.height, 1) << label;
        EXPECT_NEAR (editor.getEditorScale(), drag.scale, 0.002f) << label;
        EXPECT_EQ (corner->getBounds().getBottomRight(), editor.getLocalBounds().getBottomRight()) << label;
    }
}

// The Standalone's window is the editor under JUCE's title bar (26 px) and notice bar (30 px);
// at the largest scale the display rule allows, all of it must fit a 1920 x 1080 screen, in
// either layout, and switching from the simple layout to the taller full one stays within it.
TEST_F (EditorScaling, TheLargestWindowLeavesRoomForTheStandalonesBarsOnAFullHdScreen)
{
    const juce::Rectangle<int> screen { 0, 0, 1920, 1080 };
    useDisplay (screen);
    constexpr int kStandaloneBars = 26 + 30;

    for (const auto simple : { false, true })
    {
        SCOPED_TRACE (simple ? "simple" : "full");
        CindralProcessor processor;
        processor.editorScale = 2.0f;
        processor.simpleMode = simple;
        CindralEditor editor (processor);
        EXPECT_LE (editor.getHeight() + kStandaloneBars, screen.getHeight());
        EXPECT_LE (editor.getConstrainer()->getMaximumHeight() + kStandaloneBars, screen.getHeight());
        EXPECT_LE (editor.getWidth(), screen.getWidth());

        if (simple)
        {
            editor.setSimpleMode (false, true);
            EXPECT_LE (editor.getHeight() + kStandaloneBars, screen.getHeight()) << "after switching to the full layout";
            EXPECT_NEAR ((float) editor.getHeight(), 748.0f * editor.getEditorScale(), 1.0f);
        }
    }
}

} // namespace
} // namespace cindral
