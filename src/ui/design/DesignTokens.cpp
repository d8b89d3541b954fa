/*
 * Turns a parsed token file into a DesignTokens record and hands out one shared copy of it.
 * loadDesignTokens starts from the built-in values and passes each section it finds to a reader
 * that overwrites fields in place, so an absent section costs nothing. The readers differ in how
 * they treat incomplete entries: some keep the old value, others store the result of converting a
 * missing one. parseColour serves both the palette and the shadows. tokens() runs the load once,
 * on first use, and returns a const reference from then on.
 */
#include "ui/design/DesignTokens.h"

#include "ui/resources/ResourceCache.h"

namespace cindral::ui
{

namespace
{
    using ColourSlot = juce::Colour DesignTokens::Colours::*;

    // Pairs a JSON key with a pointer to the member it fills, so readColours needs one loop and no
    // branch per colour. A colour without a row in the table keeps its built-in value whatever the
    // file says.
    struct NamedColour
    {
        const char* name;
        ColourSlot slot;
    };

    // The loader's table: the file's colour names in slot order.
    constexpr std::array<NamedColour, 26> kColourNames { {
        { "canvas", &DesignTokens::Colours::canvas },
        { "canvasRaised", &DesignTokens::Colours::canvasRaised },
        { "graphite900", &DesignTokens::Colours::graphite900 },
        { "graphite800", &DesignTokens::Colours::graphite800 },
        { "graphite700", &DesignTokens::Colours::graphite700 },
        { "glass", &DesignTokens::Colours::glass },
        { "glassHover", &DesignTokens::Colours::glassHover },
        { "edge", &DesignTokens::Colours::edge },
        { "edgeTop", &DesignTokens::Colours::edgeTop },
        { "textPrimary", &DesignTokens::Colours::textPrimary },
        { "textSecondary", &DesignTokens::Colours::textSecondary },
        { "textTertiary", &DesignTokens::Colours::textTertiary },
        { "ember300", &DesignTokens::Colours::ember300 },
        { "ember400", &DesignTokens::Colours::ember400 },
        { "ember500", &DesignTokens::Colours::ember500 },
        { "steel", &DesignTokens::Colours::steel },
        { "purple", &DesignTokens::Colours::purple },
        { "warning", &DesignTokens::Colours::warning },
        { "danger", &DesignTokens::Colours::danger },
        { "disabled", &DesignTokens::Colours::disabled },
        { "bakeliteDeep", &DesignTokens::Colours::bakeliteDeep },
        { "bakeliteBase", &DesignTokens::Colours::bakeliteBase },
        { "bakeliteLift", &DesignTokens::Colours::bakeliteLift },
        { "ceramicFace", &DesignTokens::Colours::ceramicFace },
        { "ceramicShade", &DesignTokens::Colours::ceramicShade },
        { "controlWell", &DesignTokens::Colours::controlWell },
    } };

    // The order must follow TypeStyle, because readStyles uses the position here as the index into
    // styles.
    constexpr std::array<const char*, kNumTypeStyles> kStyleNames { { "preset", "module", "control", "value", "micro" } };
    // Position and key differ: key "6" fills spacing[4], and key "8" fills spacing[5].
    constexpr std::array<const char*, 6> kSpacingKeys { { "1", "2", "3", "4", "6", "8" } };
    constexpr double kSecondsPerMillisecond = 0.001;
    constexpr float kFractionPerPercent = 0.01f;

    // Skips plain spaces but not tabs. The terminating zero is not a space, so the loop cannot run
    // past the end of the text.
    const char* skipSpaces (const char* p) noexcept
    {
        while (*p == ' ')
            ++p;
        return p;
    }

    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    /** Leading decimal digits after optional spaces; parsing stops at the first non-digit. */
    juce::uint32 leadingInteger (const juce::String& text)
    {
        // Text without a leading digit, such as "-5", gives 0, and "12.7" gives 12. The unsigned
        // type makes a very long number wrap instead of overflowing with undefined behaviour.
        juce::uint32 value = 0;
        for (auto* p = skipSpaces (text.toRawUTF8()); isDigit (*p); ++p)
            value = value * 10 + (juce::uint32) (*p - '0');
        return value;
    }

    /** Leading unsigned decimal number after optional spaces; ".55" reads as 0.55. */
    double leadingNumber (const juce::String& text)
    {
        auto* p = skipSpaces (text.toRawUTF8());
        double value = 0.0;

        for (; isDigit (*p); ++p)
            value = value * 10.0 + (*p - '0');

        // The pre-increment steps over the point first and then over each digit, so ".55" adds 5 *
        // 0.1 and 5 * 0.01. Signs and exponents are not understood.
        if (*p == '.')
            for (double scale = 0.1; isDigit (*++p); scale *= 0.1)
                value += (*p - '0') * scale;

        return value;
    }

    /** The comma-separated parts inside "rgba(...)"; none when the text is not an rgba text. */
    juce::StringArray rgbaParts (const juce::String& text)
    {
        if (! text.startsWithIgnoreCase ("rgba"))
            return {};

        // Without an opening bracket nothing is left and no parts result. A missing closing
        // bracket is tolerated, since the rest of the text is then taken.
        const auto inside = text.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false);
        return juce::StringArray::fromTokens (inside, ",", {});
    }

    constexpr int kRgbaParts = 4;

    juce::Colour parseRgba (const juce::StringArray& parts)
    {
        // Colour channels keep their low eight bits, so 300 becomes 44, while alpha below is
        // clamped: 0.55 * 255 = 140.25 gives 140.
        const auto channel = [&parts] (int i) { return (juce::uint8) (leadingInteger (parts[i]) & 0xffu); };
        const auto alpha = juce::jlimit (0, 255, juce::roundToInt (leadingNumber (parts[3]) * 255.0));
        return juce::Colour (channel (0), channel (1), channel (2), (juce::uint8) alpha);
    }

    /** A JSON object; the framework counts arrays as objects too. */
    bool isJsonObject (const juce::var& value)
    {
        // The pointer is null for void, numbers, text and arrays, so this one test covers both a
        // missing key and a value of the wrong kind.
        return value.getDynamicObject() != nullptr;
    }

    // A numeric 0 is not empty, because it converts to the text "0", so the file can set a value
    // to zero.
    bool isMissingOrEmpty (const juce::var& value)
    {
        return value.isVoid() || value.toString().isEmpty();
    }

    void readColours (DesignTokens::Colours& colours, const juce::var& section)
    {
        for (const auto& named : kColourNames)
        {
            // A colour must be an object with a "value" inside; a bare colour text under the name
            // is skipped.
            const auto& entry = section[named.name];
            if (! isJsonObject (entry))
                continue;

            const auto text = entry["value"].toString();
            const auto colour = parseColour (text);

            // A parse failure yields transparent black too; only a complete rgba text that ends
            // in a zero alpha asks for it.
            const auto explicitlyClear = text.contains ("0)") && rgbaParts (text).size() >= kRgbaParts;
            // "rgba(0, 0, 0, 0)" is stored, while an unknown word leaves the built-in colour. A
            // hex colour with zero alpha is not taken as explicit and leaves it as well.
            if (! colour.isTransparent() || explicitlyClear)
                colours.*named.slot = colour;
        }
    }

    void readPercent (float& target, const juce::var& value)
    {
        // Parsing stops at the percent sign, so "18%" becomes 18 * 0.01 = 0.18. Missing or empty
        // text keeps the target.
        const auto text = value.toString();
        if (text.isNotEmpty())
            target = (float) leadingNumber (text) * kFractionPerPercent;
    }

    void readMeta (DesignTokens& record, const juce::var& meta)
    {
        if (meta.hasProperty ("baseGrid"))
            record.baseGrid = (int) meta["baseGrid"];

        const auto& light = meta["lightSource"];
        if (isJsonObject (light))
        {
            readPercent (record.lightX, light["x"]);
            readPercent (record.lightY, light["y"]);
        }
    }

    void readSpacing (std::array<int, 6>& spacing, const juce::var& section)
    {
        // Steps are overridden one by one, so a file may list only some. Empty text is skipped
        // because it would convert to 0 and collapse the step.
        for (size_t i = 0; i < kSpacingKeys.size(); ++i)
            if (const auto& value = section[kSpacingKeys[i]]; ! isMissingOrEmpty (value))
                spacing[i] = (int) value;
    }

    void readFloatIfPresent (float& target, const juce::var& section, const char* key)
    {
        // Tests for the key and not for its value, so a radius of 0 in the file takes effect and
        // gives square corners.
        if (section.hasProperty (key))
            target = (float) section[key];
    }

    void readRadii (DesignTokens::Radii& radius, const juce::var& section)
    {
        readFloatIfPresent (radius.panel, section, "panel");
        readFloatIfPresent (radius.button, section, "button");
        readFloatIfPresent (radius.meter, section, "meter");
        readFloatIfPresent (radius.pill, section, "pill");
    }

    void readStyles (std::array<TextStyle, kNumTypeStyles>& styles, const juce::var& section)
    {
        for (size_t i = 0; i < kStyleNames.size(); ++i)
        {
            const auto& entry = section[kStyleNames[i]];
            if (! isJsonObject (entry))
                continue;

            // An entry replaces all four numbers at once. A key left out converts to 0 and does
            // not keep the built-in value, so an entry needs to be complete; mono is not read from
            // the file.
            styles[i].size = (float) entry["size"];
            styles[i].weight = (int) entry["weight"];
            styles[i].tracking = (float) entry["tracking"];
            styles[i].lineHeight = (float) entry["lineHeight"];
        }
    }

    void readMilliseconds (double& target, const juce::var& value)
    {
        // The file gives milliseconds and the record holds seconds, so 160 becomes 0.16.
        if (! isMissingOrEmpty (value))
            target = (double) value * kSecondsPerMillisecond;
    }

    void readMotion (DesignTokens::Motion& motion, const juce::var& section)
    {
        // The sheen and meter times have no key here and keep their built-in values.
        readMilliseconds (motion.instant, section["instant"]);
        readMilliseconds (motion.hover, section["hover"]);
        readMilliseconds (motion.press, section["press"]);
        readMilliseconds (motion.settle, section["settle"]);
        readMilliseconds (motion.focus, section["focus"]);
        readMilliseconds (motion.ambient, section["ambient"]);
    }

    ShadowLayer readShadowLayer (const juce::var& entry)
    {
        // The order must match ShadowLayer's fields. Missing numbers become 0, and a missing or
        // unreadable colour becomes transparent black.
        return { (float) entry["x"], (float) entry["y"], (float) entry["blur"], (float) entry["spread"],
                 parseColour (entry["color"].toString()) };
    }

    void readShadows (DesignTokens& record, const juce::var& section)
    {
        if (const auto* panel = section["panel"].getArray())
        {
            std::vector<ShadowLayer> layers;
            for (const auto& entry : *panel)
                if (isJsonObject (entry))
                    layers.push_back (readShadowLayer (entry));

            // The file's layers replace the built-in list as a whole, so one valid layer leaves
            // one. A list without a usable entry changes nothing.
            if (! layers.empty())
                record.panelShadow = std::move (layers);
        }

        if (const auto& glow = section["activeGlow"]; isJsonObject (glow))
            record.activeGlow = readShadowLayer (glow);
    }
}

juce::Colour parseColour (const juce::String& text)
{
    // Parts after the fourth are ignored. An rgba text with fewer than four fails the '#' test as
    // well and ends as transparent black.
    if (const auto parts = rgbaParts (text); parts.size() >= kRgbaParts)
        return parseRgba (parts);

    if (text.startsWithChar ('#'))
    {
        auto digits = text.substring (1);
        // fromString expects alpha first, so "#ff8a3d" is read as "ffff8a3d". Without the prefix,
        // six digits would give a colour with zero alpha.
        if (digits.length() == 6)
            digits = "ff" + digits;

        return juce::Colour::fromString (digits);
    }

    // Callers cannot tell this from a colour that is meant to be clear, which is why readColours
    // looks at the text again.
    return {};
}

DesignTokens loadDesignTokens (const juce::var& tokenFile)
{
    DesignTokens record;

    if (! isJsonObject (tokenFile))
        return record;

    if (const auto& section = tokenFile["color"]; isJsonObject (section))
        readColours (record.colours, section);

    if (const auto& section = tokenFile["meta"]; isJsonObject (section))
        readMeta (record, section);

    if (const auto& section = tokenFile["space"]; isJsonObject (section))
        readSpacing (record.spacing, section);

    if (const auto& section = tokenFile["radius"]; isJsonObject (section))
        readRadii (record.radius, section);

    if (const auto& section = tokenFile["type"]; isJsonObject (section))
        readStyles (record.styles, section);

    // Set outside the section's check, so the value style is monospaced with or without a "type"
    // section.
    record.styles[(size_t) TypeStyle::Value].mono = true;

    if (const auto& section = tokenFile["motion"]; isJsonObject (section))
        readMotion (record.motion, section);

    if (const auto& section = tokenFile["shadow"]; isJsonObject (section))
        readShadows (record, section);

    // Each load starts from a fresh record, so a loaded one carries 1 and one returned early for
    // unusable input carries 0.
    ++record.generation;
    return record;
}

const DesignTokens& tokens()
{
    // C++ runs this initialiser once even when several threads arrive together. Code reached while
    // loading must not call tokens(), since re-entering the initialiser is undefined behaviour.
    static const DesignTokens record = loadDesignTokens (ResourceCache::getInstance().getJson ("tokens.json"));
    return record;
}

} // namespace cindral::ui
