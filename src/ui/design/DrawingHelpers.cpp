/*
 * Draws and measures text labels and paints recessed wells and focus frames. A label is put in
 * capitals and takes one of two paths: a style without tracking goes straight to JUCE's text
 * calls, while a tracked one is placed character by character and kept in a process-wide cache
 * behind a lock. Drawing and measuring choose the path in the same way and share the cached
 * layouts, so a measured width fits what is drawn. drawLabel first checks whether the label
 * touches the area being repainted and stops early if it does not.
 */
#include "ui/design/DrawingHelpers.h"

#include "ui/resources/ResourceCache.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

namespace cindral::ui
{

namespace
{
    constexpr float kBracketLength = 6.0f;
    constexpr float kBracketThickness = 2.0f;
    constexpr float kHotFrameGap = 4.0f;
    // A margin for glyphs that reach outside their component's box, used by repaintReachesText.
    constexpr int kTextOverhang = 16;

    /** Glyphs placed one character at a time around a baseline at y = 0. */
    struct TrackedLayout
    {
        juce::GlyphArrangement glyphs;
        float width = 0.0f;
        float ascent = 0.0f;
        float descent = 0.0f;
    };

    struct Fnv1a64
    {
        size_t operator() (const std::string& key) const noexcept
        {
            std::uint64_t hash = 14695981039346656037ull;
            for (const auto byte : key)
            {
                // The cast keeps bytes above 127 positive; a signed char would be widened with
                // ones and disturb the upper bits of the hash.
                hash ^= (unsigned char) byte;
                hash *= 1099511628211ull;
            }
            return (size_t) hash;
        }
    };

    // Characters are laid out singly, so the font's kerning between pairs does not apply; spacing
    // comes from each glyph's own width plus the tracking.
    std::shared_ptr<const TrackedLayout> layOut (const juce::String& text, const juce::Font& font, float tracking)
    {
        auto layout = std::make_shared<TrackedLayout>();
        float x = 0.0f;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            juce::GlyphArrangement glyph;
            glyph.addLineOfText (font, juce::String::charToString (p.getAndAdvance()), x, 0.0f);
            // Passing true counts whitespace, without which a space would advance by the tracking
            // alone.
            x += glyph.getBoundingBox (0, -1, true).getWidth() + tracking;
            layout->glyphs.addGlyphArrangement (glyph);
        }

        // Takes off the tracking added after the last character: three glyphs 8 wide with tracking
        // 1 reach 27 and measure 26. The floor of 0 covers empty text, which would otherwise come
        // out negative.
        layout->width = juce::jmax (0.0f, x - tracking);
        layout->ascent = font.getAscent();
        layout->descent = font.getDescent();
        return layout;
    }

    /** Tracked layouts per (style, text); the whole cache goes when the tokens' generation moves. */
    class TrackedLayoutCache
    {
    public:
        std::shared_ptr<const TrackedLayout> find (TypeStyle style, const juce::String& text, int generation)
        {
            const juce::ScopedLock scope (lock);

            // This is the only place that takes over a new generation, so a lookup has to come
            // before add for the new layout to be stored.
            if (generation != cachedGeneration)
            {
                layouts.clear();
                cachedGeneration = generation;
            }

            const auto found = layouts.find (keyFor (style, text));
            // The returned shared pointer keeps the layout alive while it is drawn, even if
            // another thread clears the cache meanwhile.
            return found != layouts.end() ? found->second : nullptr;
        }

        std::shared_ptr<const TrackedLayout> add (TypeStyle style, const juce::String& text, int generation,
                                                  std::shared_ptr<const TrackedLayout> layout)
        {
            const juce::ScopedLock scope (lock);

            // The lock is released between find and add. If the generation has moved since, the
            // layout is returned but not stored; if another thread has added the same text,
            // emplace keeps the first entry and the caller uses its own equal copy.
            if (generation == cachedGeneration)
                layouts.emplace (keyFor (style, text), layout);
            return layout;
        }

        void clear()
        {
            const juce::ScopedLock scope (lock);
            layouts.clear();
        }

    private:
        static std::string keyFor (TypeStyle style, const juce::String& text)
        {
            // The number contains no newline, so the first one marks where the text begins.
            // Without it, style 1 with "2A" and style 12 with "A" would share a key.
            return (juce::String ((int) style) + "\n" + text).toStdString();
        }

        // Guards both the map and cachedGeneration, which have to change together.
        juce::CriticalSection lock;
        std::unordered_map<std::string, std::shared_ptr<const TrackedLayout>, Fnv1a64> layouts;
        // Record generations start at 0, so -1 matches none and the first lookup sets the real
        // value.
        int cachedGeneration = -1;
    };

    TrackedLayoutCache& layoutCache()
    {
        // One cache serves the whole process. Entries stay until the generation changes or clear()
        // is called.
        static TrackedLayoutCache cache;
        return cache;
    }

    bool isUntracked (const TextStyle& style) noexcept
    {
        // The absolute value makes negative tracking, which pulls letters together, count as
        // tracked.
        return std::abs (style.tracking) <= std::numeric_limits<float>::epsilon();
    }

    /** The font is fetched only for a text not laid out before, and outside the cache's lock, so
        that no two locks nest. */
    std::shared_ptr<const TrackedLayout> trackedLayout (const juce::String& upperText, TypeStyle style)
    {
        const auto& record = tokens();
        if (auto found = layoutCache().find (style, upperText, record.generation))
            return found;

        return layoutCache().add (style, upperText, record.generation,
                                  layOut (upperText, fontForRole (style), record.style (style).tracking));
    }

    juce::Point<float> layoutOrigin (const TrackedLayout& layout, juce::Rectangle<float> area, juce::Justification justification)
    {
        // Left is the default when neither horizontal flag is set, and the vertical centre is the
        // default below.
        auto x = area.getX();
        if (justification.testFlags (juce::Justification::horizontallyCentred))
            x = area.getCentreX() - layout.width * 0.5f;
        else if (justification.testFlags (juce::Justification::right))
            x = area.getRight() - layout.width;

        // Centres the span from ascent to descent, not the baseline. With ascent 10, descent 3 and
        // an area from 0 to 20, the baseline is 13.5 and the text covers 3.5 to 16.5.
        auto baseline = area.getCentreY() + (layout.ascent - layout.descent) * 0.5f;
        if (justification.testFlags (juce::Justification::top))
            baseline = area.getY() + layout.ascent;
        else if (justification.testFlags (juce::Justification::bottom))
            baseline = area.getBottom() - layout.descent;

        return { x, baseline };
    }

    void fillBracket (juce::Graphics& g, juce::Point<float> corner, float inwardX, float inwardY)
    {
        // The rectangle is built from two opposite corners in either order, so a negative
        // direction works: at the top right the bar runs from 6 left of the corner up to it.
        g.fillRect (juce::Rectangle<float> (corner, corner + juce::Point<float> (inwardX * kBracketLength, inwardY * kBracketThickness)));
        g.fillRect (juce::Rectangle<float> (corner, corner + juce::Point<float> (inwardX * kBracketThickness, inwardY * kBracketLength)));
    }
}

bool repaintReaches (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (! g.clipRegionIntersects (area))
        return false;

    // Clipping to a rectangle under a scale without rotation intersects the repainted rectangles
    // themselves, and costs a copy of their short list.
    const juce::Graphics::ScopedSaveState saved (g);
    // The saved state puts the caller's clip back on return, so the reduction acts purely as a
    // test; it gives false when no repainted part lies within the area.
    return g.reduceClipRegion (area);
}

bool repaintReachesText (juce::Graphics& g, juce::Rectangle<int> area)
{
    return repaintReaches (g, area.expanded (kTextOverhang));
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, TypeStyle style,
                juce::Justification justification)
{
    if (text.isEmpty())
        return;

    // Done before any lookup or measuring, because the cache keys and the widths refer to the
    // capital form.
    const auto upperText = text.toUpperCase();

    if (const auto& textStyle = tokens().style (style); isUntracked (textStyle))
    {
        // Laying out text costs more than filling it; a label outside every repainted rectangle
        // is skipped. Glyphs can reach a line's height (the style's size) past the area they
        // are centred in.
        if (! repaintReaches (g, area.expanded (textStyle.size).getSmallestIntegerContainer()))
            return;

        g.setFont (fontForRole (style));
        g.drawText (upperText, area, justification, false);
        return;
    }

    const auto layout = trackedLayout (upperText, style);
    const auto origin = layoutOrigin (*layout, area, justification);
    // The box comes from the layout itself, so it also holds for text wider than its area. The
    // extra pixel covers smoothed glyph edges.
    if (! repaintReaches (g, layout->glyphs.getBoundingBox (0, -1, true).translated (origin.x, origin.y)
                                 .expanded (1.0f).getSmallestIntegerContainer()))
        return;

    // Glyphs are stored around a baseline at 0, so one cached layout serves any position by being
    // moved.
    layout->glyphs.draw (g, juce::AffineTransform::translation (origin));
}

float labelWidth (const juce::String& text, TypeStyle style)
{
    const auto upperText = text.toUpperCase();

    if (isUntracked (tokens().style (style)))
        return fontForRole (style).getStringWidthFloat (upperText);

    return trackedLayout (upperText, style)->width;
}

juce::String shortenedToFit (const juce::String& text, float width, TypeStyle style)
{
    if (labelWidth (text, style) <= width)
        return text;

    // The longest start that fits with the dots, found in a few layouts rather than one per
    // character (each measured text stays in the layout cache).
    const juce::String ellipsis ("...");
    // Trimming before the dots avoids a gap such as "Warm ..." when the cut falls after a space.
    const auto cutAt = [&] (int length) { return text.substring (0, length).trimEnd() + ellipsis; };
    int fits = 0, tooLong = text.length();
    while (tooLong - fits > 1)
    {
        // The loop keeps fits as the longest length accepted so far and tooLong as the shortest
        // one refused. With 20 characters of which 12 fit, it tries 10, 15, 12 and 13 and ends at
        // 12. Length 0 is never measured, so a width too small even for the dots still returns
        // "...".
        const auto middle = (fits + tooLong) / 2;
        (labelWidth (cutAt (middle), style) <= width ? fits : tooLong) = middle;
    }
    return cutAt (fits);
}

// Cached glyphs hold their fonts, so emptying the cache releases those references too. A later
// draw simply lays its text out again.
void clearLabelCache()
{
    layoutCache().clear();
}

void drawWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto& colours = tokens().colours;
    // Half the height is the largest rounding the ends can take: a radius of 999 on a well 20 high
    // becomes 10.
    const auto radius = juce::jmin (cornerRadius, area.getHeight() * 0.5f);
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    g.setColour (juce::Colours::black.withAlpha (0.72f));
    // The shadow reaches 0.75 past each side and 2 below the area, so callers need to leave room
    // there if it is to show in full.
    g.fillRoundedRectangle (x - 0.75f, y + 0.5f, w + 1.5f, h + 1.5f, radius + 0.75f);

    g.setColour (colours.controlWell);
    g.fillRoundedRectangle (area, radius);

    // A well narrower or lower than 2.5 would give the inner area a negative size, which the floor
    // at 0 prevents.
    const juce::Rectangle<float> inner (x + 1.25f, y + 1.25f, juce::jmax (0.0f, w - 2.5f), juce::jmax (0.0f, h - 2.5f));
    const auto innerRadius = juce::jmax (0.0f, radius - 1.25f);

    juce::ColourGradient depth (colours.glassHover, inner.getCentreX(), inner.getY(),
                                colours.graphite900, inner.getCentreX(), inner.getBottom(), false);
    // The middle stop must be added before setGradientFill, which takes its own copy of the
    // gradient.
    depth.addColour (0.42, colours.glass);
    g.setGradientFill (depth);
    g.fillRoundedRectangle (inner, innerRadius);

    g.setColour (colours.edge.withMultipliedAlpha (0.42f));
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, radius, 1.0f);

    juce::Path topLip;
    topLip.addRoundedRectangle (inner.getX() + 0.5f, inner.getY() + 0.5f, inner.getWidth() - 1.0f, inner.getHeight() - 1.0f,
                                innerRadius, innerRadius, true, true, false, false);
    g.setColour (colours.edgeTop.withMultipliedAlpha (0.3f));
    g.strokePath (topLip, juce::PathStrokeType (1.0f));

    // Both lips are closed outlines, so their strokes also run along the sides. The light one lies
    // half a pixel further in, so on the straight edges this dark stroke covers only its outer
    // half.
    juce::Path bottomLip;
    bottomLip.addRoundedRectangle (inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(),
                                   innerRadius, innerRadius, false, false, true, true);
    g.setColour (juce::Colours::black.withAlpha (0.78f));
    g.strokePath (bottomLip, juce::PathStrokeType (1.0f));
}

void drawHotFrame (juce::Graphics& g, juce::Rectangle<float> area, float amount)
{
    // Clamping lets an animation overshoot without harm. At full amount the brackets have strength
    // 0.85 and the ring half of that, 0.425.
    const auto strength = juce::jlimit (0.0f, 1.0f, amount) * 0.85f;
    const auto ember = tokens().colours.ember500;
    // The ring is drawn outside the given area, 4 away plus half a line, so the caller must keep
    // that margin within its component.
    const auto ring = area.expanded (kHotFrameGap);

    g.setColour (ember.withMultipliedAlpha (strength * 0.5f));
    // The corner is a quarter of the shorter side: a face of 86 by 26 has a ring of 94 by 34 and a
    // corner of 8.5.
    g.drawRoundedRectangle (ring, juce::jmin (ring.getWidth(), ring.getHeight()) * 0.25f, 1.0f);

    g.setColour (ember.withMultipliedAlpha (strength));
    // The signs point from each corner towards the middle, so the brackets lie inside the area
    // while the ring lies outside it.
    fillBracket (g, area.getTopLeft(), 1.0f, 1.0f);
    fillBracket (g, area.getTopRight(), -1.0f, 1.0f);
    fillBracket (g, area.getBottomLeft(), 1.0f, -1.0f);
    fillBracket (g, area.getBottomRight(), -1.0f, -1.0f);
}

} // namespace cindral::ui
