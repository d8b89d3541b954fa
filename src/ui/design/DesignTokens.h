#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace cindral::ui
{

/** The five type roles; the value is the index into `DesignTokens::styles`. */
enum class TypeStyle
{
    Preset = 0,
    Module = 1,
    Control = 2,
    Value = 3,
    Micro = 4
};

constexpr int kNumTypeStyles = 5;

struct TextStyle
{
    float size = 0.0f;        // points
    int weight = 400;         // 100..900
    float tracking = 0.0f;    // extra advance after every character but the last
    float lineHeight = 0.0f;  // points
    bool mono = false;        // drawn in the monospaced family
};

struct ShadowLayer
{
    float x = 0.0f;
    float y = 0.0f;
    float blur = 0.0f;
    float spread = 0.0f;
    juce::Colour colour;
};

/** The process-wide style record every paint and animation routine reads through `tokens()`.
    Built once from the embedded "tokens.json"; whatever the file lacks keeps the built-in value. */
struct DesignTokens
{
    struct Colours
    {
        juce::Colour canvas { 0xff10110f };
        juce::Colour canvasRaised { 0xff1b1c19 };
        juce::Colour graphite900 { 0xff050606 };
        juce::Colour graphite800 { 0xff111210 };
        juce::Colour graphite700 { 0xff2b2b26 };
        juce::Colour glass { 0xf50f100f };
        juce::Colour glassHover { 0xfa1f1f1c };
        juce::Colour edge { 0x38beb09a };
        juce::Colour edgeTop { 0x6bf6e5ca };
        juce::Colour textPrimary { 0xffeaddc9 };
        juce::Colour textSecondary { 0xffc7b69e };
        juce::Colour textTertiary { 0xffa09280 };
        juce::Colour ember300 { 0xffffc052 };
        juce::Colour ember400 { 0xffff8a3d };
        juce::Colour ember500 { 0xffff6d24 };
        juce::Colour steel { 0xff8e8477 };
        juce::Colour purple { 0xff8b5cf6 };
        juce::Colour warning { 0xffffc247 };
        juce::Colour danger { 0xffc42b12 };
        juce::Colour disabled { 0xff34322d };
        juce::Colour bakeliteDeep { 0xff040505 };
        juce::Colour bakeliteBase { 0xff151613 };
        juce::Colour bakeliteLift { 0xff3a3a34 };
        juce::Colour ceramicFace { 0xffddcaa8 };
        juce::Colour ceramicShade { 0xff8c7453 };
        juce::Colour controlWell { 0xff020303 };
    };

    struct Radii
    {
        float panel = 24.0f;
        float button = 3.0f;
        float meter = 12.0f;
        float pill = 999.0f;
    };

    /** Durations in seconds; the first five come from the file, the rest are fixed. */
    struct Motion
    {
        double instant = 0.08;
        double hover = 0.16;
        double press = 0.09;
        double settle = 0.24;
        /** The keyboard focus mark fading in and out. */
        double focus = 0.12;
        double ambient = 3.6;

        double sheenCycle = 4.8;
        double meterAttack = 0.035;
        double meterRelease = 0.42;
        double meterHold = 1.2;
        double meterFall = 0.6;
    };

    const TextStyle& style (TypeStyle role) const noexcept { return styles[(size_t) role]; }

    Colours colours;

    std::array<TextStyle, kNumTypeStyles> styles { {
        { 22.0f, 900, 2.2f, 28.0f, false },
        { 13.0f, 600, 1.3f, 16.0f, false },
        { 11.0f, 600, 1.1f, 16.0f, false },
        { 12.0f, 500, 0.4f, 16.0f, true },
        { 10.0f, 600, 1.0f, 12.0f, false },
    } };

    std::vector<ShadowLayer> panelShadow {
        { 0.0f, 24.0f, 64.0f, -20.0f, juce::Colour (0x8c000000) },
        { 0.0f, 8.0f, 24.0f, -10.0f, juce::Colour (0x9e000000) },
        { 0.0f, 2.0f, 4.0f, 0.0f, juce::Colour (0xa8000000) },
    };

    ShadowLayer activeGlow { 0.0f, 0.0f, 20.0f, -4.0f, juce::Colour (0x61ff6b1a) };

    int baseGrid = 8;

    /** File keys "1", "2", "3", "4", "6", "8". */
    std::array<int, 6> spacing { { 8, 16, 24, 32, 48, 64 } };

    Radii radius;
    Motion motion;

    /** Light source as fractions of the editor's width and height. */
    float lightX = 0.18f;
    float lightY = 0.08f;

    /** Counts completed loads; text layout caches compare it to drop stale entries. */
    int generation = 0;
};

/** The shared record, built from the embedded token file on the first call. */
const DesignTokens& tokens();

/** Builds a record from a parsed token file: the built-in values overlaid with whatever the
    file carries in the expected shape. */
DesignTokens loadDesignTokens (const juce::var& tokenFile);

/** "#RRGGBB", "#AARRGGBB" or "rgba(r, g, b, a)"; anything else gives transparent black. */
juce::Colour parseColour (const juce::String& text);

} // namespace cindral::ui
