#pragma once

#include "ui/controls/CindralKnob.h"
#include "ui/controls/GlassButton.h"
#include "ui/core/AnimatedComponent.h"
#include "ui/core/UIContext.h"

// After the framework headers, which it relies on for std::initializer_list.
#include "engine/VisualState.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cindral::ui
{

/** The auto gain readout: the gain it applies while it is on, "--" while it is off. */
juce::String autoGainText (bool on, float gainDb);

/** The output row: auto gain with the gain it applies, the output trim and a ten-lamp gain
    reduction meter with a falling peak lamp. */
class FooterBar : public AnimatedComponent
{
public:
    static constexpr int kNumLamps = 10;

    FooterBar (UIContext& context, VisualState& visualState);
    ~FooterBar() override;

    GlassButton& getAutoGainSwitch() noexcept { return autoGainSwitch; }
    CindralKnob& getOutputKnob() noexcept { return outputKnob; }

    /** The gain reduction shown, 0..1 of 24 dB, and the peak held above it. */
    float getGainReductionLevel() const noexcept { return grLevel; }
    float getGainReductionPeak() const noexcept { return grPeak; }

    /** The auto gain readout's text for the switch and the gain the engine applies now. */
    juce::String getAutoGainText() const;

    /** Lamp i (0 leftmost), in the bar's coordinates. */
    static juce::Rectangle<float> lampArea (int lamp);

    bool animate (double elapsedSeconds) override;
    juce::Rectangle<int> getRepaintArea() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void followAutoGain();
    void paintAutoGainReadout (juce::Graphics& g) const;
    void paintOutputReadout (juce::Graphics& g) const;
    void paintMeter (juce::Graphics& g) const;
    void paintLamp (juce::Graphics& g, int lamp) const;
    bool isLit (int lamp) const noexcept;
    bool showsPeak (int lamp) const noexcept;
    /** The lit lamps in the low bits, a lamp showing the held peak above them. */
    juce::uint32 shownLamps() const noexcept;
    void paintScale (juce::Graphics& g) const;

    UIContext& context;
    VisualState& visualState;
    GlassButton autoGainSwitch;
    CindralKnob outputKnob;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    float grLevel = 0.0f;
    juce::uint32 paintedLamps = 0;
    float grPeak = 0.0f;
    double grHoldTime = 0.0;
    juce::String shownAutoGainText;
    std::optional<std::pair<bool, float>> followedAutoGain; // the switch and the gain last formatted

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};

} // namespace cindral::ui
