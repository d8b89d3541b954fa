#pragma once

#include "ui/controls/CindralKnob.h"
#include "ui/core/UIContext.h"
#include "ui/design/DesignTokens.h"

namespace cindral::ui
{

/** A module's value readout: the text centred above a double underline, in ember while what it
    shows is in effect. Shared by the lower-row modules so their readouts line up alike. */
void drawReadoutPlate (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool active);

/** The small captions over a module's controls, left-aligned and vertically centred. */
void drawModuleLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                      TypeStyle style);

/** One text of a meter's scale. */
struct ScaleMark
{
    const char* text;
    juce::Justification justification;
};

/** A meter's scale: the marks in 32-pixel cells spread evenly from the left end of the area to
    its right end, each cell kept inside the area. Drawn in the colour already set on `g`. */
void drawMeterScale (juce::Graphics& g, juce::Rectangle<float> area, std::initializer_list<ScaleMark> marks);

/** A small knob of a module: no label area of its own, the module draws its caption. */
void prepareModuleKnob (CindralKnob& knob, const juce::String& tooltip);

/** The display text of a parameter's value; empty when the tree has no such parameter. */
juce::String formattedValue (const UIContext& context, int parameterIndex);

} // namespace cindral::ui
