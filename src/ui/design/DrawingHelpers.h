#pragma once

#include "ui/design/DesignTokens.h"

namespace cindral::ui
{

/** Whether the paint in progress reaches any pixel of `area`. Exact under a scaling transform too,
    where Graphics::clipRegionIntersects compares with the bounds of all the repainted rectangles
    together: a spectrum at the top and a meter at the bottom would reach everything between. */
bool repaintReaches (juce::Graphics& g, juce::Rectangle<int> area);

/** Whether the repaint in progress reaches a text placed in an area; a glyph may reach about a
    line past the area. Laying out or formatting a text costs more than asking. */
bool repaintReachesText (juce::Graphics& g, juce::Rectangle<int> area);

/** Draws `text` upper-cased in a type style with its tracking, in the colour already set on `g`.
    Tracked layouts are cached per style and text, so repeated paints only translate them. */
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, TypeStyle style,
                juce::Justification justification);

/** The width `drawLabel` uses for `text` in `style`. */
float labelWidth (const juce::String& text, TypeStyle style);

/** `text` as it is when drawLabel fits it in `width`, else cut short and ended with "...". */
juce::String shortenedToFit (const juce::String& text, float width, TypeStyle style);

/** Forgets every cached tracked layout (when the last plug-in instance goes away). */
void clearLabelCache();

/** A recessed glass well: value fields, meter troughs, the choice strip's track. */
void drawWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

/** The ember focus frame with corner brackets around `area`; `amount` 0..1 fades it in. */
void drawHotFrame (juce::Graphics& g, juce::Rectangle<float> area, float amount);

} // namespace cindral::ui
