#pragma once

#include "ui/controls/CindralKnob.h"
#include "ui/core/AnimatedComponent.h"
#include "ui/core/BackdropLayers.h"
#include "ui/core/Tween.h"
#include "ui/core/UIContext.h"

// After the framework headers, which it relies on for std::initializer_list.
#include "engine/VisualState.h"

#include <memory>
#include <vector>

namespace cindral::ui
{

/** Width and bass mono with their readouts, over a correlation meter that follows the engine
    and fades away while no signal passes. */
class StereoPanel : public AnimatedComponent,
                    public BackdropLayers
{
public:
    StereoPanel (UIContext& context, VisualState& visualState);
    ~StereoPanel() override;

    CindralKnob& getWidthKnob() noexcept { return widthKnob; }
    CindralKnob& getBassMonoKnob() noexcept { return bassMonoKnob; }

    struct Readout
    {
        juce::String text;
        bool active;
    };

    Readout widthReadout() const;
    Readout bassMonoReadout() const;

    /** The shown correlation and how much of the bar the signal lets through, 0..1. */
    float getShownCorrelation() const noexcept { return correlationTween.current; }
    float getShownSignal() const noexcept { return signalTween.current; }

    /** The meter's bar in the panel's coordinates; empty while it is too short or faded out. */
    juce::Rectangle<float> correlationBar() const;

    bool animate (double elapsedSeconds) override;
    juce::Rectangle<int> getRepaintArea() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The correlation meter's well. */
    void paintBackdropLayers (juce::Graphics& g) const override;

private:
    void paintCorrelationMeter (juce::Graphics& g) const;
    void paintCorrelationScale (juce::Graphics& g) const;

    UIContext& context;
    VisualState& visualState;
    CindralKnob widthKnob;
    CindralKnob bassMonoKnob;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    Tween correlationTween;
    Tween signalTween;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoPanel)
};

} // namespace cindral::ui
