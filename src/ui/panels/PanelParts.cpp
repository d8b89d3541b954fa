/*
 * Draws the pieces modules have in common, a readout plate, captions and a meter's scale, and
 * prepares their knobs and value texts. The functions share no state. The plate and the caption
 * leave their last colour set on the graphics context, so a caller sets its own again afterwards.
 */
#include "ui/panels/PanelParts.h"

#include "ui/controls/ValueFormat.h"
#include "ui/design/DrawingHelpers.h"

namespace cindral::ui
{

namespace
{
    constexpr float kTextInset = 6.0f;
    constexpr float kTextTop = 9.0f;
    constexpr float kUnderlineRoom = 18.0f;
    constexpr float kScaleCellWidth = 32.0f;
}

void drawReadoutPlate (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, bool active)
{
    const auto& colours = tokens().colours;
    const auto textX = area.getX() + kTextInset;
    const auto textWidth = juce::jmax (area.getWidth() - 2.0f * kTextInset, 0.0f);
    const auto textHeight = juce::jmax (area.getHeight() - kUnderlineRoom, 0.0f);
    // The text box ends on the lower line: in an area 40 high it runs from 9 to 31 below the top,
    // with the dark line at 30 and the light one at 31.
    const auto lineY = area.getY() + kTextTop + textHeight;

    g.setColour (juce::Colours::black.withAlpha (0.34f));
    g.drawLine (textX, lineY - 1.0f, textX + textWidth, lineY - 1.0f, 1.0f);
    g.setColour (colours.edgeTop.withMultipliedAlpha (active ? 0.15f : 0.07f));
    g.drawLine (textX, lineY, textX + textWidth, lineY, 0.7f);

    g.setColour (active ? colours.ember400 : colours.textSecondary);
    drawLabel (g, text, { textX, area.getY() + kTextTop, textWidth, textHeight }, TypeStyle::Value,
               juce::Justification::centred);
}

void drawModuleLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Colour colour,
                      TypeStyle style)
{
    g.setColour (colour);
    drawLabel (g, text, area.toFloat(), style, juce::Justification::centredLeft);
}

void drawMeterScale (juce::Graphics& g, juce::Rectangle<float> area, std::initializer_list<ScaleMark> marks)
{
    // Five marks across 200 pixels stand 50 apart; a lone mark gets no step, which avoids dividing
    // by zero.
    const auto step = marks.size() > 1 ? area.getWidth() / (float) (marks.size() - 1) : 0.0f;
    auto cellCentre = area.getX();

    for (const auto& mark : marks)
    {
        // The first cell would start 16 pixels left of the area and is pushed back to its edge.
        // The area must be at least 32 wide, or the limits would cross.
        const auto cellX = juce::jlimit (area.getX(), area.getRight() - kScaleCellWidth, cellCentre - kScaleCellWidth * 0.5f);
        drawLabel (g, mark.text, area.withX (cellX).withWidth (kScaleCellWidth), TypeStyle::Micro, mark.justification);
        cellCentre += step;
    }
}

void prepareModuleKnob (CindralKnob& knob, const juce::String& tooltip)
{
    knob.showsLabelArea = false;
    knob.label = {};
    knob.setTooltip (tooltip);
}

juce::String formattedValue (const UIContext& context, int parameterIndex)
{
    const auto* parameter = findParameter (context, parameterIndex);
    return parameter != nullptr ? formatParameterValue (parameterIndex, *parameter) : juce::String();
}

} // namespace cindral::ui
