#pragma once

#include "ui/controls/ChoiceStrip.h"
#include "ui/controls/CindralKnob.h"
#include "ui/controls/GlassButton.h"
#include "ui/core/AnimatedComponent.h"
#include "ui/core/DevicePixelCache.h"
#include "ui/core/UIContext.h"

// After the framework headers, which it relies on for std::initializer_list.
#include "engine/VisualState.h"

#include <array>
#include <memory>

namespace cindral::ui
{

/** Texts of the LFO's rate strip. */
namespace lfoRate
{
    /** The strip's own text: "2.0H" or "12H" when free running, else the short note length with
        the division's mark ("1/8T", "1/8.", "4B"). */
    juce::String displayText (int rateIndex, int division, float freeRateHz);

    /** A drop-down item: the long note length with the division's mark ("1 Bar", "1/16T"). */
    juce::String itemText (int item, int division);
}

/** The modulation module: rate, division, shape and retrigger of the LFO, its four destinations
    each with a switch and a depth, and a preview of two cycles of the waveform with a playhead on
    the engine's phase. Free running swaps the synced rate knob for one in Hz. Turning a depth up
    from zero switches its destination on and turning it to zero switches it off, so a depth the
    user sets is never silently ignored; automation of a depth leaves the switch alone. */
class LfoPanel : public AnimatedComponent
{
public:
    enum DestinationIndex
    {
        frequency = 0,
        volume = 1,
        pan = 2,
        zovaz = 3
    };

    static constexpr int kNumDestinations = 4;

    LfoPanel (UIContext& context, VisualState& visualState);
    ~LfoPanel() override;

    CindralKnob& getSyncRateKnob() noexcept    { return syncRateKnob; }
    CindralKnob& getFreeRateKnob() noexcept    { return freeRateKnob; }
    ChoiceStrip& getRateStrip() noexcept       { return rateStrip; }
    ChoiceStrip& getShapeStrip() noexcept      { return shapeStrip; }
    CindralKnob& getDepthKnob (int destination) { return *destinations[(size_t) destination].depthKnob; }
    GlassButton& getSwitch (int destination)    { return *destinations[(size_t) destination].onSwitch; }

    /** Where the waveform and the playhead are drawn, in the panel's coordinates. */
    juce::Rectangle<int> getPreviewArea() const noexcept { return preview; }

    bool animate (double elapsedSeconds) override;
    juce::Rectangle<int> getRepaintArea() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Destination
    {
        std::unique_ptr<GlassButton> onSwitch;
        std::unique_ptr<CindralKnob> depthKnob;
        std::unique_ptr<juce::ParameterAttachment> depthAttachment;
        std::unique_ptr<juce::ParameterAttachment> onAttachment;
        juce::String label;
        int onParameterIndex = 0;
        int depthParameterIndex = 0;
    };

    void buildDestination (Destination& destination, int onParameterIndex, int depthParameterIndex,
                           const juce::String& label, const juce::String& tooltip);
    void applyDivision (float division);
    void syncDestinationSwitch (const Destination& destination);
    bool isSwitchedOn (int parameterIndex) const noexcept;
    bool anyDestinationOn() const noexcept;
    int choiceValue (int parameterIndex) const noexcept;

    void paintLabels (juce::Graphics& g) const;
    void paintDestinationTexts (juce::Graphics& g) const;
    void paintPreview (juce::Graphics& g) const;
    /** The two cycles of a shape the preview shows, as a line through its pixel columns. */
    juce::Path waveLine (int shape) const;
    void paintWave (juce::Graphics& g, int shape) const;
    float playheadX (float phase) const noexcept;
    juce::Rectangle<int> playheadColumn (float phase) const;

    UIContext& context;
    VisualState& visualState;

    CindralKnob syncRateKnob, freeRateKnob, divisionKnob;
    std::unique_ptr<juce::ParameterAttachment> divisionAttachment, freeRateAttachment, shapeAttachment;
    ChoiceStrip rateStrip, divisionStrip, shapeStrip;
    GlassButton retriggerSwitch;
    std::array<Destination, kNumDestinations> destinations;

    juce::Rectangle<int> preview;
    float drawnPhase = 0.0f, previousPhase = 0.0f;

    // The wave changes only with its shape, its colour and the preview's size, while the
    // playhead repaints a narrow column of it on every tick.
    mutable DevicePixelCache wavePicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPanel)
};

} // namespace cindral::ui
