#pragma once

#include "ui/design/DesignTokens.h"

#include <functional>

namespace cindral::ui
{

/** The painted parts of the editor's chassis that are not components: module plates, captions,
    value readouts and the captions with range texts under the big knobs. */

/** A raised plate with a dark lip below it, a soft vertical gradient and a bevelled rim. */
void drawModulePlate (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

/** A small caption in the micro style, left-aligned and vertically centred. */
void drawCaption (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour);

/** A value over a thin dark rule, in ember while what it shows is in effect. */
void drawReadout (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text, bool active);

/** A knob's caption with a short rule on each side, and the texts for the ends of its range. */
struct KnobCaption
{
    juce::String caption;
    juce::Rectangle<int> captionArea;
    juce::String lowText;
    juce::Rectangle<int> lowArea;
    juce::String highText;
    juce::Rectangle<int> highArea;
};

void drawKnobCaption (juce::Graphics& g, const KnobCaption& caption);

/** The range texts alone, for a knob without a caption. */
void drawRangeTexts (juce::Graphics& g, const KnobCaption& caption);

/** What the window shows behind everything that changes: kept as one opaque image of the
    window's device pixels and copied into each repainted rectangle. Painted afresh, the scaled
    tiled grain and the window-wide gradients cost a software renderer more than the
    animation it sits under. */
class CachedBackdrop
{
public:
    /** Copies the backdrop into `g`, painting it first with `paintBackdrop` when the window's
        size, its device scale or `key` changed since the last time. */
    void draw (juce::Graphics& g, juce::Rectangle<int> window, const juce::String& key,
               const std::function<void (juce::Graphics&)>& paintBackdrop);

private:
    juce::Image image;
    juce::String paintedKey;
};

} // namespace cindral::ui
