/*
 * Lays out and paints the pitch module: a pitch knob, a stretch dropdown and a blend knob, with
 * two readout plates that the strip draws itself. Parameter attachments drive it: a pitch change
 * goes through pitchChanged, which stores whether the stage is active and fades the other two
 * controls, and a blend change only repaints. The text on the plates is read from the parameters
 * again at each paint, so the strip caches just the active flag.
 */
#include "ui/panels/ShapeStrip.h"

#include "shared/ParameterTable.h"
#include "shared/ValueText.h"
#include "ui/panels/PanelParts.h"

#include <cmath>

namespace cindral::ui
{

namespace
{
    constexpr float kOffBelowSemitones = 0.01f;
    constexpr float kTapeSpeedFromSemitones = -12.0f;
    // Below an octave down the stage slows a tape instead: half speed there, a standstill one
    // octave further down.
    constexpr float kSemitonesToStandstill = 12.0f;
    constexpr float kTapeSpeedAtStart = 0.5f;
    // Reached at about -23.88 semitones. Slower speeds would round to 0%, so the readout says STOP
    // instead.
    constexpr float kStoppedSpeed = 0.005f;

    const juce::Rectangle<int> kPitchLabel { 16, 34, 100, 12 };
    const juce::Rectangle<int> kPitchKnob { 16, 48, 44, 44 };
    const juce::Rectangle<int> kPitchReadout { 64, 48, 52, 44 };
    const juce::Rectangle<int> kStretchLabel { 128, 34, 104, 12 };
    const juce::Rectangle<int> kStretchStrip { 128, 50, 104, 40 };
    const juce::Rectangle<int> kBlendLabel { 244, 34, 100, 12 };
    const juce::Rectangle<int> kBlendKnob { 244, 48, 44, 44 };
    const juce::Rectangle<int> kBlendReadout { 292, 48, 52, 44 };

    // The skewed range gives back a setting of -12 as a hair below it, which would read as a
    // tape speed; the readout decides on the value to a thousandth of a semitone.
    constexpr float kReadoutResolution = 1000.0f;

    float shownSemitones (const juce::RangedAudioParameter& parameter)
    {
        // The value goes back to semitones and is snapped before it is rounded. For example
        // -12.0003 becomes -12, which is not below the tape threshold and so still reads as
        // semitones.
        const auto& range = parameter.getNormalisableRange();
        const auto legal = range.snapToLegalValue (range.convertFrom0to1 (parameter.getValue()));
        return std::round (legal * kReadoutResolution) / kReadoutResolution;
    }
}

bool isPitchActive (float semitones) noexcept
{
    return std::abs (semitones) >= kOffBelowSemitones;
}

juce::String pitchReadoutText (float semitones)
{
    if (! isPitchActive (semitones))
        return "OFF";

    if (semitones < kTapeSpeedFromSemitones)
    {
        // At -18 semitones the depth is 6 / 12 = 0.5 and the speed 0.5 * 0.5 = 0.25, shown as "25%
        // SPD". Just below -12 it shows 50%, and at -24 the depth is 1 and the text is "STOP". The
        // limit keeps settings lower still from giving a negative speed.
        const auto depth = juce::jlimit (0.0f, 1.0f, (kTapeSpeedFromSemitones - semitones) / kSemitonesToStandstill);
        const auto speed = (1.0f - depth) * kTapeSpeedAtStart;
        return speed <= kStoppedSpeed ? juce::String ("STOP") : juce::String (juce::roundToInt (speed * 100.0f)) + "% SPD";
    }

    return parameterValueText (param::pitch, semitones);
}

ShapeStrip::ShapeStrip (UIContext& uiContext, VisualState&)
    : AnimatedComponent (uiContext.animations),
      context (uiContext),
      pitchKnob (uiContext, param::pitch, CindralKnob::Size::Small),
      stretchStrip (uiContext, param::pitchMode, ChoiceStrip::Style::Dropdown),
      blendKnob (uiContext, param::pitchBlend, CindralKnob::Size::Small)
{
    prepareModuleKnob (pitchKnob, "Transposes the signal before it is roasted, an octave either way. Centre is off.");
    prepareModuleKnob (blendKnob, "How much of the shifted signal to keep. At anything but full you are stacking the interval against the original.");
    stretchStrip.setTooltip ("How the audio is stretched. Tight keeps attacks, Wide holds sustained notes still, Tape drifts, Grit lets the grain through.");

    for (auto* child : std::initializer_list<juce::Component*> { &pitchKnob, &stretchStrip, &blendKnob })
        addAndMakeVisible (child);

    pitchKnob.setBipolar (true);
    // The blend readout is painted by the strip and not by the knob, so the strip has to repaint
    // when the value changes.
    attachments.push_back (attachToParameter (findParameter (context, param::pitchBlend), [this] (float) { repaint(); }));

    // Without a pitch parameter there is no attachment, pitchActive stays false and the pitch
    // plate is not drawn.
    if (auto* pitch = findParameter (context, param::pitch))
    {
        blendKnob.setInteractiveWhenInactive (true);
        pitchAttachment = attachToParameter (pitch, [this] (float semitones) { pitchChanged (semitones); });
    }
}

ShapeStrip::~ShapeStrip() = default;

void ShapeStrip::pitchChanged (float semitones)
{
    // The ui:: is needed: inside the class the member isPitchActive() hides the free function of
    // the same name, and the member takes no argument.
    pitchActive = ui::isPitchActive (semitones);
    const auto opacity = pitchActive ? 1.0f : kInactiveOpacity;
    blendKnob.setAlpha (opacity);
    stretchStrip.setAlpha (opacity);
    // Only the opacity shows that the stage is off; the knob itself stays active so that blend can
    // be set in advance.
    blendKnob.setActive (true);
    repaint();
}

juce::String ShapeStrip::pitchReadout() const
{
    const auto* pitch = findParameter (context, param::pitch);
    return pitch != nullptr ? pitchReadoutText (shownSemitones (*pitch)) : juce::String();
}

void ShapeStrip::resized()
{
    // The positions are fixed and ignore the strip's own size. They must match the label and
    // readout boxes that paint() uses.
    pitchKnob.setBounds (kPitchKnob);
    stretchStrip.setBounds (kStretchStrip);
    blendKnob.setBounds (kBlendKnob);
}

void ShapeStrip::paint (juce::Graphics& g)
{
    const auto caption = tokens().colours.textTertiary;
    drawModuleLabel (g, "PITCH", kPitchLabel, caption, TypeStyle::Micro);
    drawModuleLabel (g, "STRETCH", kStretchLabel, caption, TypeStyle::Micro);
    drawModuleLabel (g, "BLEND", kBlendLabel, caption, TypeStyle::Micro);

    if (findParameter (context, param::pitch) != nullptr)
        drawReadoutPlate (g, kPitchReadout.toFloat(), pitchReadout(), pitchActive);

    // The blend plate follows the pitch stage's state too, as blend has no active state of its
    // own.
    if (findParameter (context, param::pitchBlend) != nullptr)
        drawReadoutPlate (g, kBlendReadout.toFloat(), formattedValue (context, param::pitchBlend), pitchActive);
}

} // namespace cindral::ui
