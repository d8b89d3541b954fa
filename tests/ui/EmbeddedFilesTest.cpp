/*
 * Checks the embedded assets through two routes: findEmbeddedFile for raw bytes by name, and the
 * ResourceCache singleton for decoded images and drawables. The first test covers name lookup
 * alone, and the later ones check decoded size, transparency, icon content and licence text. The
 * expected names and sizes are written out by hand here, so renaming or resizing an asset means
 * editing these tables too.
 */
#include "ui/resources/ResourceCache.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

// Only the name lookup test reads this list. Images and icons are named again in their own tests,
// so a new one must be added in both places to be fully covered.
const char* const kEmbeddedNames[] = {
    "kelvane-hex-bolt.png", "wordmark.png", "wordmark@2x.png", "check.svg", "chevron.svg", "close.svg",
    "icon_chaos.svg", "icon_destroy.svg", "icon_dice.svg", "icon_motion.svg", "icon_simple.svg", "info.svg",
    "power.svg", "reset.svg", "settings.svg", "hero_bezel-v2.png", "hero_bezel.png", "hero_bezel@2x.png",
    "overlay_flame.png", "overlay_flame@2x.png", "overlay_ghost.png", "overlay_ghost@2x.png",
    "overlay_shimmer.png", "overlay_shimmer@2x.png", "overlay_smoke.png", "overlay_smoke@2x.png",
    "rooster_zovaz_24.png", "rooster_zovaz_24@2x.png", "tokens.json", "chassis_grain.png", "chassis_grain@2x.png",
    "RobotoCondensed-Regular.ttf", "RobotoCondensed-Medium.ttf", "RobotoCondensed-SemiBold.ttf",
    "RobotoCondensed-Black.ttf", "RobotoMono-Regular.ttf", "OFL.txt",
};

TEST (EmbeddedFiles, EveryNameResolvesExactly)
{
    for (const auto* name : kEmbeddedNames)
        EXPECT_TRUE (findEmbeddedFile (name).exists()) << name;

    // Near misses that must not resolve: wrong case, trailing space, missing extension, a scale
    // not in the list, and an empty name.
    for (const auto* near : { "Tokens.json", "tokens.json ", "tokens", "wordmark@3x.png", "" })
        EXPECT_FALSE (findEmbeddedFile (near).exists()) << near;
}

TEST (EmbeddedFiles, EveryImageDecodesAtItsCellSize)
{
    struct Case
    {
        const char* name;
        int columns, rows, cellWidth, cellHeight;
    };

    // Expected image size is grid times cell: 6 x 4 cells of 256 give 1536 x 1024. Each @2x row
    // keeps the grid and doubles the cell.
    const Case cases[] = {
        { "kelvane-hex-bolt.png", 1, 1, 128, 128 },
        { "wordmark.png", 1, 1, 320, 64 },
        { "wordmark@2x.png", 1, 1, 640, 128 },
        { "hero_bezel-v2.png", 1, 1, 240, 240 },
        { "hero_bezel.png", 1, 1, 240, 240 },
        { "hero_bezel@2x.png", 1, 1, 480, 480 },
        { "overlay_flame.png", 1, 1, 260, 260 },
        { "overlay_flame@2x.png", 1, 1, 520, 520 },
        { "overlay_ghost.png", 1, 1, 260, 260 },
        { "overlay_ghost@2x.png", 1, 1, 520, 520 },
        { "overlay_shimmer.png", 1, 1, 260, 260 },
        { "overlay_shimmer@2x.png", 1, 1, 520, 520 },
        { "overlay_smoke.png", 1, 1, 260, 260 },
        { "overlay_smoke@2x.png", 1, 1, 520, 520 },
        { "rooster_zovaz_24.png", 6, 4, 256, 256 },
        { "rooster_zovaz_24@2x.png", 6, 4, 512, 512 },
        { "chassis_grain.png", 1, 1, 256, 256 },
        { "chassis_grain@2x.png", 1, 1, 512, 512 },
    };

    for (const auto& c : cases)
    {
        const auto image = ResourceCache::getInstance().getImage (c.name);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.columns * c.cellWidth) << c.name;
        EXPECT_EQ (image.getHeight(), c.rows * c.cellHeight) << c.name;
        EXPECT_TRUE (image.hasAlphaChannel()) << c.name;
    }
}

TEST (EmbeddedFiles, MascotFramesHaveTransparentCornersAndArtInEveryCell)
{
    const auto sheet = ResourceCache::getInstance().getImage ("rooster_zovaz_24.png");
    ASSERT_TRUE (sheet.isValid());

    for (int frame = 0; frame < 24; ++frame)
    {
        // Frames run left to right, then down: frame 8 is column 2, row 1, so its cell starts at
        // (512, 256).
        const auto cell = sheet.getClippedImage ({ (frame % 6) * 256, (frame / 6) * 256, 256, 256 });
        EXPECT_EQ (cell.getPixelAt (2, 2).getAlpha(), 0) << frame;
        EXPECT_EQ (cell.getPixelAt (253, 253).getAlpha(), 0) << frame;
        // A fully opaque pixel just below the cell's centre makes a blank frame fail, which the
        // transparent corner checks alone would pass.
        EXPECT_EQ (cell.getPixelAt (128, 150).getAlpha(), 255) << frame;
    }
}

TEST (EmbeddedFiles, EveryIconParsesToADrawable)
{
    for (const auto* name : { "check.svg", "chevron.svg", "close.svg", "icon_chaos.svg", "icon_destroy.svg",
                              "icon_dice.svg", "icon_motion.svg", "icon_simple.svg", "info.svg", "power.svg",
                              "reset.svg", "settings.svg" })
    {
        const auto icon = ResourceCache::getInstance().getDrawable (name);
        // Stops the test before the pointer is dereferenced below.
        ASSERT_NE (icon, nullptr) << name;
        // An SVG can parse and still draw nothing, which shows up as empty bounds.
        EXPECT_FALSE (icon->getDrawableBounds().isEmpty()) << name;
    }
}

TEST (EmbeddedFiles, LicenceTextNamesBothFamilies)
{
    const auto file = findEmbeddedFile ("OFL.txt");
    // The explicit size bounds the read, so the data needs no terminating null.
    const auto text = juce::String::fromUTF8 (file.data, file.size);

    EXPECT_TRUE (text.contains ("SIL Open Font License"));
    EXPECT_TRUE (text.contains ("Roboto Project Authors"));
    // Neither authors string contains the other, so each family needs its own notice.
    EXPECT_TRUE (text.contains ("Roboto Mono Project Authors"));
}

} // namespace
} // namespace cindral::ui
