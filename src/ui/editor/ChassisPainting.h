#pragma once

#include "ui/design/DesignTokens.h"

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

} // namespace cindral::ui
