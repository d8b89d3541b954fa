/*
 * Checks how colour texts and design token JSON become a DesignTokens record. One test compares
 * the record from tokens() with a full table of values; the other loader tests feed short JSON
 * texts to loadDesignTokens() and check which fields change and which keep their defaults. The
 * rule behind them is that an unusable part is ignored on its own while the rest of the record
 * still loads. The expect helpers compare whole styles and shadow layers, so a test can state its
 * values in one line.
 */
#include "ui/design/DesignTokens.h"
#include "ui/resources/ResourceCache.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

// Text that juce::JSON::parse cannot read reaches the loader as a void var, so broken JSON is
// handled like a root of the wrong type.
DesignTokens loadFromText (const char* json)
{
    return loadDesignTokens (juce::JSON::parse (juce::String (json)));
}

// Flattens the colours so that two records can be compared in one check. The order must match the
// expected table in EmbeddedFileGivesTheTableValues, so a colour that is added or moved has to
// change in both places.
std::vector<juce::uint32> colourValues (const DesignTokens::Colours& c)
{
    return { c.canvas.getARGB(), c.canvasRaised.getARGB(), c.graphite900.getARGB(), c.graphite800.getARGB(),
             c.graphite700.getARGB(), c.glass.getARGB(), c.glassHover.getARGB(), c.edge.getARGB(),
             c.edgeTop.getARGB(), c.textPrimary.getARGB(), c.textSecondary.getARGB(), c.textTertiary.getARGB(),
             c.ember300.getARGB(), c.ember400.getARGB(), c.ember500.getARGB(), c.steel.getARGB(),
             c.purple.getARGB(), c.warning.getARGB(), c.danger.getARGB(), c.disabled.getARGB(),
             c.bakeliteDeep.getARGB(), c.bakeliteBase.getARGB(), c.bakeliteLift.getARGB(),
             c.ceramicFace.getARGB(), c.ceramicShade.getARGB(), c.controlWell.getARGB() };
}

void expectStyle (const TextStyle& style, float size, int weight, float tracking, float lineHeight, bool mono)
{
    EXPECT_FLOAT_EQ (style.size, size);
    EXPECT_EQ (style.weight, weight);
    EXPECT_FLOAT_EQ (style.tracking, tracking);
    EXPECT_FLOAT_EQ (style.lineHeight, lineHeight);
    EXPECT_EQ (style.mono, mono);
}

void expectLayer (const ShadowLayer& layer, float x, float y, float blur, float spread, juce::uint32 argb)
{
    EXPECT_FLOAT_EQ (layer.x, x);
    EXPECT_FLOAT_EQ (layer.y, y);
    EXPECT_FLOAT_EQ (layer.blur, blur);
    EXPECT_FLOAT_EQ (layer.spread, spread);
    EXPECT_EQ (layer.colour.getARGB(), argb);
}

void expectDefaultShadows (const DesignTokens& record)
{
    // Guards the indexing below. A failed ASSERT_EQ leaves only this helper, so the calling test
    // carries on.
    ASSERT_EQ (record.panelShadow.size(), 3u);
    expectLayer (record.panelShadow[0], 0, 24, 64, -20, 0x8c000000);
    expectLayer (record.panelShadow[1], 0, 8, 24, -10, 0x9e000000);
    expectLayer (record.panelShadow[2], 0, 2, 4, 0, 0xa8000000);
    expectLayer (record.activeGlow, 0, 0, 20, -4, 0x61ff6b1a);
}

TEST (ParseColour, ReadsHexAndRgbaTexts)
{
    struct Case
    {
        const char* text;
        juce::uint32 argb;
    };

    // Alpha in rgba() is a fraction: 0.38 * 255 = 96.9 gives 0x61. Six hex digits are opaque,
    // eight put alpha first. Values out of range differ: red 256 comes out as 0x00, while alpha 2
    // is held at 0xff. Text that does not parse, such as rgba() with three parts or hex after a
    // space, gives 0. A valid, fully transparent colour gives 0 too, so the result alone cannot
    // tell the two apart.
    const Case cases[] = {
        { "rgba(255,107,26,.38)", 0x61ff6b1a },
        { "#FF6D24", 0xffff6d24 },
        { "#80FF6D24", 0x80ff6d24 },
        { "RGBA(1, 2, 3, 1)", 0xff010203 },
        { "rgba(15,16,15,0.96)", 0xf50f100f },
        { "rgba(256, 2, 3, 2)", 0xff000203 },
        { "rgba(0,0,0)", 0 },
        { "rgba(0,0,0,0)", 0 },
        { "#", 0 },
        { " #FF6D24", 0 },
        { "orange", 0 },
        { "", 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseColour (c.text).getARGB(), c.argb) << c.text;
}

TEST (DesignTokenLoader, EmbeddedFileGivesTheTableValues)
{
    const auto& record = tokens();
    // A record left at its defaults has generation 0, so this shows that a file was loaded and the
    // values below are not just the built-in ones.
    EXPECT_EQ (record.generation, 1);

    const std::vector<juce::uint32> expected {
        0xff10110f, 0xff1b1c19, 0xff050606, 0xff111210, 0xff2b2b26, 0xf50f100f, 0xfa1f1f1c, 0x38beb09a, 0x6bf6e5ca,
        0xffeaddc9, 0xffc7b69e, 0xffa09280, 0xffffc052, 0xffff8a3d, 0xffff6d24, 0xff8e8477, 0xff8b5cf6, 0xffffc247,
        0xffc42b12, 0xff34322d, 0xff040505, 0xff151613, 0xff3a3a34, 0xffddcaa8, 0xff8c7453, 0xff020303
    };
    EXPECT_EQ (colourValues (record.colours), expected);

    expectStyle (record.style (TypeStyle::Preset), 22, 900, 2.2f, 28, false);
    expectStyle (record.style (TypeStyle::Module), 13, 600, 1.3f, 16, false);
    expectStyle (record.style (TypeStyle::Control), 11, 600, 1.1f, 16, false);
    expectStyle (record.style (TypeStyle::Value), 12, 500, 0.4f, 16, true);
    expectStyle (record.style (TypeStyle::Micro), 10, 600, 1.0f, 12, false);

    expectDefaultShadows (record);
    EXPECT_EQ (record.baseGrid, 8);
    EXPECT_EQ (record.spacing, (std::array<int, 6> { { 8, 16, 24, 32, 48, 64 } }));
    EXPECT_FLOAT_EQ (record.radius.panel, 24.0f);
    EXPECT_FLOAT_EQ (record.radius.button, 3.0f);
    EXPECT_FLOAT_EQ (record.radius.meter, 12.0f);
    EXPECT_FLOAT_EQ (record.radius.pill, 999.0f);
    // Times are in seconds. The JSON number is a thousand times larger, as the settle value of 500
    // in the last test shows.
    EXPECT_DOUBLE_EQ (record.motion.instant, 0.08);
    EXPECT_DOUBLE_EQ (record.motion.hover, 0.16);
    EXPECT_DOUBLE_EQ (record.motion.press, 0.09);
    EXPECT_DOUBLE_EQ (record.motion.settle, 0.24);
    EXPECT_DOUBLE_EQ (record.motion.ambient, 3.6);
    EXPECT_FLOAT_EQ (record.lightX, 0.18f);
    EXPECT_FLOAT_EQ (record.lightY, 0.08f);
}

TEST (DesignTokenLoader, FileThatIsNotAnObjectKeepsEveryDefault)
{
    const DesignTokens defaults;

    // Unreadable text, an array and a bare number all leave the record untouched, with its
    // generation still 0.
    for (const auto* text : { "not json at all", "[1, 2, 3]", "42" })
    {
        const auto record = loadFromText (text);
        EXPECT_EQ (record.generation, 0) << text;
        EXPECT_EQ (colourValues (record.colours), colourValues (defaults.colours)) << text;
        expectDefaultShadows (record);
    }
}

TEST (DesignTokenLoader, SectionsOfTheWrongTypeKeepTheirDefaults)
{
    const DesignTokens defaults;
    // The root is an object, so the load counts and the generation becomes 1, but each section has
    // a type the loader cannot use and is skipped.
    const auto record = loadFromText (R"json({ "color": 5, "meta": "x", "space": [8], "radius": true,
                                           "type": [], "motion": 12, "shadow": "soft" })json");

    EXPECT_EQ (record.generation, 1);
    EXPECT_EQ (colourValues (record.colours), colourValues (defaults.colours));
    expectStyle (record.style (TypeStyle::Control), 11, 600, 1.1f, 16, false);
    expectStyle (record.style (TypeStyle::Value), 12, 500, 0.4f, 16, true);
    expectDefaultShadows (record);
    EXPECT_EQ (record.spacing, defaults.spacing);
    EXPECT_FLOAT_EQ (record.radius.panel, 24.0f);
    EXPECT_DOUBLE_EQ (record.motion.hover, 0.16);
    EXPECT_FLOAT_EQ (record.lightX, 0.18f);
}

TEST (DesignTokenLoader, ColourEntriesKeepTheirSlotUnlessTheTextParses)
{
    // The json delimiter is needed here: a closing bracket followed by a quote, as after
    // rgba(0,0,0), would end a plain raw string.
    const auto record = loadFromText (R"json({ "color": {
        "canvas": { "value": "rgba(0,0,0)" },
        "edge": { "value": "rgba(0,0,0,0)" },
        "steel": "#000000",
        "purple": { "value": "violet" },
        "danger": { "value": "#102030" } } })json");

    // canvas lacks its alpha part and keeps its default, while edge is valid and turns
    // transparent. parseColour() gives 0 for both texts, so the loader has to tell failure from
    // transparency by more than the colour.
    EXPECT_EQ (record.colours.canvas.getARGB(), 0xff10110fu);
    EXPECT_EQ (record.colours.edge.getARGB(), 0u);
    // A bare string is ignored; the colour has to sit under a value key.
    EXPECT_EQ (record.colours.steel.getARGB(), 0xff8e8477u);
    EXPECT_EQ (record.colours.purple.getARGB(), 0xff8b5cf6u);
    EXPECT_EQ (record.colours.danger.getARGB(), 0xff102030u);
}

TEST (DesignTokenLoader, StyleWithoutTrackingIsUntrackedAndOnlyValueIsMono)
{
    // control leaves out its tracking and gets 0, not the default of 1.1. value stays mono
    // although no key says so, because that follows from the role. micro is not an object and
    // preset is absent, so both keep their defaults.
    const auto record = loadFromText (R"json({ "type": {
        "control": { "size": 14, "weight": 700, "lineHeight": 18 },
        "value": { "size": 13, "weight": 900, "tracking": 0.5, "lineHeight": 16 },
        "micro": "small" } })json");

    expectStyle (record.style (TypeStyle::Control), 14, 700, 0.0f, 18, false);
    expectStyle (record.style (TypeStyle::Value), 13, 900, 0.5f, 16, true);
    expectStyle (record.style (TypeStyle::Micro), 10, 600, 1.0f, 12, false);
    expectStyle (record.style (TypeStyle::Preset), 22, 900, 2.2f, 28, false);
}

TEST (DesignTokenLoader, ShadowArrayOfNonObjectsKeepsTheBuiltInLayers)
{
    expectDefaultShadows (loadFromText (R"json({ "shadow": { "panel": [1, "two", [3]] } })json"));

    // One usable entry replaces the whole list: 7 is skipped and the object leaves one layer, not
    // three. Keys missing from a given layer become 0, so activeGlow loses its default spread of
    // -4. Alpha 0.5 * 255 = 127.5 is rounded up to 0x80.
    const auto replaced = loadFromText (R"json({ "shadow": {
        "panel": [7, { "y": 3, "blur": 6, "color": "rgba(0,0,0,0.5)" }],
        "activeGlow": { "blur": 12, "color": "#FF6D24" } } })json");

    ASSERT_EQ (replaced.panelShadow.size(), 1u);
    expectLayer (replaced.panelShadow[0], 0, 3, 6, 0, 0x80000000);
    expectLayer (replaced.activeGlow, 0, 0, 12, 0, 0xffff6d24);
}

TEST (DesignTokenLoader, ScalarSectionsKeepDefaultsForMissingOrEmptyKeys)
{
    // Units are converted on the way in: 25% becomes 0.25 and a settle time of 500 becomes 0.5
    // seconds. Spacing keys count from 1, so key 1 fills the first slot with 4.
    const auto record = loadFromText (R"json({
        "meta": { "baseGrid": 4, "lightSource": { "x": "25%", "y": "" } },
        "space": { "1": 4, "2": "" },
        "radius": { "button": 5.5 },
        "motion": { "settle": 500, "hover": "" } })json");

    EXPECT_EQ (record.baseGrid, 4);
    EXPECT_FLOAT_EQ (record.lightX, 0.25f);
    EXPECT_FLOAT_EQ (record.lightY, 0.08f);
    EXPECT_EQ (record.spacing, (std::array<int, 6> { { 4, 16, 24, 32, 48, 64 } }));
    // A section may be partial: button changes while panel keeps its 24.
    EXPECT_FLOAT_EQ (record.radius.button, 5.5f);
    EXPECT_FLOAT_EQ (record.radius.panel, 24.0f);
    EXPECT_DOUBLE_EQ (record.motion.settle, 0.5);
    EXPECT_DOUBLE_EQ (record.motion.hover, 0.16);
    EXPECT_DOUBLE_EQ (record.motion.sheenCycle, 4.8);
}

} // namespace
} // namespace cindral::ui
