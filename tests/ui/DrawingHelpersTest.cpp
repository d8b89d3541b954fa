/*
 * Paints with the drawing helpers into small images and judges them by the pixels they leave.
 * render() gives each paint function the same cleared image and inkColumns() reduces the result to
 * the columns that were touched, which the label tests compare with labelWidth(). The repaint test
 * builds its own scaled context instead, since it needs a clip made of two separate pieces.
 */
#include "ui/design/DrawingHelpers.h"
#include "ui/resources/ResourceCache.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

constexpr int kImageWidth = 400;
constexpr int kImageHeight = 60;

/** Columns that hold any ink, left and right inclusive; empty range when the image is blank. */
juce::Range<int> inkColumns (const juce::Image& image)
{
    // Start values that no pixel can give, so a blank image ends with right below left.
    int left = image.getWidth();
    int right = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    // juce::Range excludes its end, hence the + 1: ink in columns 20 to 24 gives the range 20 to
    // 25, with a length of 5.
    return right < left ? juce::Range<int>() : juce::Range<int> (left, right + 1);
}

// The image starts fully transparent, so a pixel with any alpha was painted by the given function.
// White is the colour for helpers that do not choose their own.
template <typename Paint>
juce::Image render (Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, kImageWidth, kImageHeight, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    paint (g);
    return image;
}

// The label's area runs from 20 to 320 in an image 400 wide, so ink that leaves the area would
// still be seen.
juce::Image renderLabel (const juce::String& text, juce::Justification justification)
{
    return render ([&] (juce::Graphics& g)
    {
        drawLabel (g, text, { 20.0f, 0.0f, 300.0f, (float) kImageHeight }, TypeStyle::Preset, justification);
    });
}

// Only the size of a is used, so both images must be equally large, as those from render() are.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (DrawLabel, DrawsTextUpperCased)
{
    const auto mixed = renderLabel ("Zovaz", juce::Justification::centredLeft);

    // Two blank pictures would also count as equal, so the ink is checked first.
    EXPECT_FALSE (inkColumns (mixed).isEmpty());
    EXPECT_TRUE (sameImage (mixed, renderLabel ("ZOVAZ", juce::Justification::centredLeft)));
    EXPECT_FLOAT_EQ (labelWidth ("Zovaz", TypeStyle::Preset), labelWidth ("ZOVAZ", TypeStyle::Preset));
}

TEST (DrawLabel, EmptyTextDrawsNothing)
{
    EXPECT_TRUE (inkColumns (renderLabel ({}, juce::Justification::centred)).isEmpty());
    EXPECT_FLOAT_EQ (labelWidth ({}, TypeStyle::Control), 0.0f);
}

TEST (DrawLabel, TrackedWidthIsTheGlyphAdvancesPlusTracking)
{
    const juce::String text ("ZOVAZ");
    const auto style = TypeStyle::Preset;
    const auto tracking = tokens().style (style).tracking;
    const auto font = fontForRole (style);

    // Measured one letter at a time, which keeps kerning between pairs out of the sum.
    float advances = 0.0f;
    for (auto character : { 'Z', 'O', 'V', 'A', 'Z' })
        advances += font.getStringWidthFloat (juce::String::charToString ((juce::juce_wchar) character));

    // Tracking goes between letters and not after the last one: five letters have four gaps, so a
    // tracking of 2.2 adds 8.8.
    const auto extraTracking = tracking * (float) (text.length() - 1);
    EXPECT_NEAR (labelWidth (text, style), advances + extraTracking, 0.01f);

    // The ink shows it too: the tracked label is wider than the plain text by the added tracking.
    const auto tracked = inkColumns (renderLabel (text, juce::Justification::centredLeft));
    const auto plain = inkColumns (render ([&] (juce::Graphics& g)
    {
        g.setFont (font);
        g.drawText (text, juce::Rectangle<float> (20.0f, 0.0f, 300.0f, (float) kImageHeight), juce::Justification::centredLeft, false);
    }));

    EXPECT_NEAR (tracked.getLength() - plain.getLength(), extraTracking, 1.5f);
    EXPECT_NEAR (tracked.getStart(), plain.getStart(), 1.0f);
}

TEST (DrawLabel, JustificationPlacesTheTrackedWidth)
{
    const juce::String text ("Boost");
    const auto width = labelWidth (text, TypeStyle::Preset);
    const auto left = inkColumns (renderLabel (text, juce::Justification::centredLeft));
    const auto right = inkColumns (renderLabel (text, juce::Justification::centredRight));
    const auto centred = inkColumns (renderLabel (text, juce::Justification::centred));

    // Measuring from the left-aligned label cancels the blank space before the first letter. With
    // a label width of 80, the right-aligned one would start 220 further on and the centred one
    // 110.
    EXPECT_NEAR (right.getStart() - left.getStart(), 300.0f - width, 1.0f);
    EXPECT_NEAR (centred.getStart() - left.getStart(), (300.0f - width) * 0.5f, 1.0f);
}

TEST (RepaintReaches, OnlyWhatARepaintedRectangleCoversUnderAScaledWindow)
{
    // Two rectangles at opposite corners of a window painted at 1.5 times its size.
    juce::Image image (juce::Image::ARGB, 300, 300, true);
    juce::RectangleList<int> repainted;
    repainted.add ({ 0, 0, 30, 30 });
    repainted.add ({ 270, 270, 30, 30 });
    juce::LowLevelGraphicsSoftwareRenderer context (image, {}, repainted);
    juce::Graphics g (context);
    g.addTransform (juce::AffineTransform::scale (1.5f));

    // The areas asked about are in coordinates before scaling: 10 to 15 covers device pixels 15 to
    // 22.5, inside the first square.
    EXPECT_TRUE (repaintReaches (g, { 10, 10, 5, 5 }));
    EXPECT_TRUE (repaintReaches (g, { 185, 185, 20, 20 }));
    // Device pixels 135 to 165 lie between the two squares but within their common bounds, so
    // checking the bounds alone would give the wrong answer.
    EXPECT_FALSE (repaintReaches (g, { 90, 90, 20, 20 }));
    // Starts at 25 * 1.5 = 37.5, past the square's edge at 30. Without the scale, 25 would seem to
    // hit it.
    EXPECT_FALSE (repaintReaches (g, { 25, 0, 100, 10 }));
    EXPECT_FALSE (repaintReaches (g, { 500, 0, 10, 10 }));

    // Asking leaves the repaint as it was.
    EXPECT_TRUE (repaintReaches (g, { 10, 10, 5, 5 }));
    EXPECT_FALSE (g.isClipEmpty());
}

TEST (DrawWell, NothingForAnEmptyAreaAndTheLipBelowTheArea)
{
    EXPECT_TRUE (inkColumns (render ([] (juce::Graphics& g) { drawWell (g, { 10.0f, 10.0f, 0.0f, 20.0f }, 4.0f); })).isEmpty());

    const auto well = render ([] (juce::Graphics& g) { drawWell (g, { 10.0f, 10.0f, 100.0f, 20.0f }, 4.0f); });
    // The area ends at y 30. Row 31 still has ink from the lip and row 33 has none, so a caller
    // has to leave a little room below the area.
    EXPECT_EQ (well.getPixelAt (60, 20).getAlpha(), 255);
    EXPECT_GT (well.getPixelAt (60, 31).getAlpha(), 0);
    EXPECT_EQ (well.getPixelAt (60, 33).getAlpha(), 0);
}

TEST (DrawHotFrame, BracketsPointIntoTheAreaAndFadeWithTheAmount)
{
    const juce::Rectangle<float> area (100.0f, 20.0f, 80.0f, 30.0f);
    const auto full = render ([&] (juce::Graphics& g) { drawHotFrame (g, area, 1.0f); });
    const auto none = render ([&] (juce::Graphics& g) { drawHotFrame (g, area, 0.0f); });

    // The area covers columns 100 to 179 and rows 20 to 49, so these points lie on its first and
    // last row, four pixels in from each side.
    for (const auto corner : { juce::Point<int> (104, 20), juce::Point<int> (175, 20), juce::Point<int> (104, 49), juce::Point<int> (175, 49) })
    {
        const auto pixel = full.getPixelAt (corner.x, corner.y);
        // The full amount gives 85 percent opacity: 255 * 0.85 = 216.75, rounded to 217.
        EXPECT_EQ (pixel.getAlpha(), juce::roundToInt (255 * 0.85f)) << corner.toString();
        // Pixels are stored premultiplied by alpha, so the colour read back can be slightly off.
        EXPECT_NEAR (pixel.getRed(), tokens().colours.ember500.getRed(), 2) << corner.toString();
        EXPECT_NEAR (pixel.getGreen(), tokens().colours.ember500.getGreen(), 2) << corner.toString();
        EXPECT_NEAR (pixel.getBlue(), tokens().colours.ember500.getBlue(), 2) << corner.toString();
    }

    EXPECT_EQ (full.getPixelAt (140, 35).getAlpha(), 0);
    // Ten pixels across and five down from the corner is already clear, so the bracket does not
    // fill its corner.
    EXPECT_EQ (full.getPixelAt (110, 25).getAlpha(), 0);
    EXPECT_TRUE (inkColumns (none).isEmpty());
}

} // namespace
} // namespace cindral::ui
