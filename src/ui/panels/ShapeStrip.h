#pragma once

#include "ui/controls/ChoiceStrip.h"
#include "ui/controls/CindralKnob.h"
#include "ui/core/AnimatedComponent.h"
#include "ui/core/UIContext.h"

// After the framework headers, which it relies on for std::initializer_list.
#include "engine/VisualState.h"

#include <memory>
#include <vector>

namespace cindral::ui
{

/** The pitch readout: "OFF" at the centre, the tape speed below an octave down ("STOP" at the
    bottom), otherwise signed semitones. */
juce::String pitchReadoutText (float semitones);

/** Whether the pitch stage does anything at this setting. */
bool isPitchActive (float semitones) noexcept;

/** The pre-drive pitch module: pitch with its readout, the stretch character and the blend.
    At 0 semitones the stage is off, so the stretch and blend controls fade but stay usable. */
class ShapeStrip : public AnimatedComponent
{
public:
    static constexpr float kInactiveOpacity = 0.72f;

    /** Built like every module, though the pitch stage publishes nothing this strip shows. */
    ShapeStrip (UIContext& context, VisualState&);
    ~ShapeStrip() override;

    CindralKnob& getPitchKnob() noexcept { return pitchKnob; }
    ChoiceStrip& getStretchStrip() noexcept { return stretchStrip; }
    CindralKnob& getBlendKnob() noexcept { return blendKnob; }

    /** The pitch readout's text for the parameter's current legal value; empty without one. */
    juce::String pitchReadout() const;
    bool isPitchActive() const noexcept { return pitchActive; }

    bool animate (double) override { return false; }
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void pitchChanged (float semitones);

    UIContext& context;
    CindralKnob pitchKnob;
    ChoiceStrip stretchStrip;
    CindralKnob blendKnob;
    bool pitchActive = false;

    // Declared last so they are destroyed first: no callback reaches a half-destroyed strip.
    std::unique_ptr<juce::ParameterAttachment> pitchAttachment;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShapeStrip)
};

} // namespace cindral::ui
