/*
 * Turns two values read from VisualState, the gain reduction and the applied auto gain, into a
 * lamp meter and a text readout. animate() smooths the reduction into grLevel, tracks a held peak
 * in grPeak, then packs the lamps to show into a bit mask and reports a change when it differs
 * from the last one. That result speaks for the meter alone, so the auto gain box asks for its own
 * repaint. Painting goes through the same isLit() and showsPeak() as the mask, which keeps picture
 * and mask in step.
 */
#include "ui/panels/FooterBar.h"

#include "shared/ValueText.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/panels/PanelParts.h"

#include <cmath>
#include <limits>

namespace cindral::ui
{

namespace
{
    const juce::Rectangle<int> kAutoGainLabel { 16, 34, 76, 16 };
    const juce::Rectangle<int> kAutoGainSwitch { 92, 20, 44, 44 };
    const juce::Rectangle<int> kAutoGainReadout { 140, 28, 58, 28 };
    const juce::Rectangle<int> kOutputLabel { 202, 30, 92, 12 };
    const juce::Rectangle<int> kOutputKnob { 198, 44, 44, 44 };
    const juce::Rectangle<int> kOutputReadout { 244, 52, 48, 28 };
    const juce::Rectangle<int> kGainReductionLabel { 16, 92, 96, 12 };
    const juce::Rectangle<int> kMeter { 116, 92, 178, 10 };
    const juce::Rectangle<int> kScale { 116, 106, 178, 11 };

    constexpr int kSwitchFaceWidth = 34;
    constexpr int kSwitchFaceHeight = 16;
    constexpr float kReadoutCorner = 5.0f;
    constexpr int kRepaintMargin = 2;

    constexpr float kFullScaleDb = 24.0f;
    constexpr double kShortestTimeConstant = 0.0001;
    // Far below the step from one lamp to the next: a release comes to rest here instead of
    // creeping on, and repainting, for seconds after the lamps went dark.
    constexpr float kSettledLevel = 0.001f;
    constexpr float kLampGap = 2.0f;
    // One lamp's share of the scale, 1 / kNumLamps; with another lamp count the held peak would
    // light no lamp, or two, at some levels.
    constexpr float kPeakLampSpan = 0.1f;

    // The level only approaches a steady reduction from below, so a lamp waiting for exactly
    // its own threshold would light long after the reduction got there. Far less than a lamp.
    constexpr float kLampMargin = 0.005f;

    bool reaches (float level, float threshold) noexcept
    {
        // The lamp at 0.5 lights from 0.495, so at 11.88 dB instead of 12.
        return level >= threshold - kLampMargin;
    }

    float lampThreshold (int lamp) noexcept
    {
        // Lamps light from the right: lamp 9 needs 0.1 (2.4 dB), lamp 5 needs 0.5 (12 dB) and lamp
        // 0 the full 1.0 (24 dB).
        return (float) (FooterBar::kNumLamps - lamp) / (float) FooterBar::kNumLamps;
    }
}

juce::String autoGainText (bool on, float gainDb)
{
    if (! on)
        return "--";

    return decibelText (gainDb);
}

FooterBar::FooterBar (UIContext& uiContext, VisualState& state)
    : AnimatedComponent (uiContext.animations),
      context (uiContext),
      visualState (state),
      autoGainSwitch (uiContext, param::autoGain),
      outputKnob (uiContext, param::output, CindralKnob::Size::Small)
{
    addAndMakeVisible (autoGainSwitch);
    addAndMakeVisible (outputKnob);

    autoGainSwitch.setButtonStyle (GlassButton::Style::Switch);
    autoGainSwitch.setText ({});
    autoGainSwitch.setTooltip ("Matches perceived loudness so more zovaz sounds better, not just louder.");
    autoGainSwitch.onStateChange = [this] (bool) { repaint(); };
    autoGainSwitch.setFaceSize (kSwitchFaceWidth, kSwitchFaceHeight);

    prepareModuleKnob (outputKnob, "Final trim.");
    outputKnob.setBipolar (true);

    attachments.push_back (attachToParameter (findParameter (context, param::output), [this] (float) { repaint(); }));
    shownAutoGainText = getAutoGainText();
}

FooterBar::~FooterBar() = default;

juce::String FooterBar::getAutoGainText() const
{
    return autoGainText (autoGainSwitch.getToggleState(), visualState.autoGainDb.load (std::memory_order_relaxed));
}

juce::Rectangle<float> FooterBar::lampArea (int lamp)
{
    const auto meter = kMeter.toFloat();
    // On the 178 pixel meter, nine gaps of 2 leave 160, so a segment is 16 wide. The lamp is a
    // circle of min (10, 16) = 10 centred in it: lamp 0 starts at x 119 and the next one 18
    // further on.
    const auto segment = (meter.getWidth() - (float) (kNumLamps - 1) * kLampGap) / (float) kNumLamps;
    const auto diameter = juce::jmin (meter.getHeight(), segment);
    return { meter.getX() + (float) lamp * (segment + kLampGap) + (segment - diameter) * 0.5f,
             meter.getY() + (meter.getHeight() - diameter) * 0.5f, diameter, diameter };
}

bool FooterBar::animate (double elapsedSeconds)
{
    const auto& motion = tokens().motion;
    // The magnitude counts, so a reduction stored as -12 or as 12 dB gives 0.5; past 24 dB the
    // target stays at 1.
    const auto target = juce::jlimit (0.0f, 1.0f, std::abs (visualState.gainReductionDb.load (std::memory_order_relaxed)) / kFullScaleDb);
    // Rising and falling have separate times. The floor keeps the division below away from a zero
    // time constant.
    const auto timeConstant = std::max (target > grLevel ? motion.meterAttack : motion.meterRelease, kShortestTimeConstant);
    // Exponential smoothing by elapsed time, so the curve does not depend on the frame rate: after
    // one time constant, a step from 0 to 0.5 stands at about 0.316.
    grLevel = target + (grLevel - target) * (float) std::exp (-elapsedSeconds / timeConstant);
    if (std::abs (grLevel - target) < kSettledLevel)
        grLevel = target;

    // A level at or above the peak carries it up and restarts the hold. Once the hold has run out
    // the peak falls linearly, a full scale in meterFall seconds, and stops at the level.
    if (grPeak <= grLevel)
    {
        grPeak = grLevel;
        grHoldTime = motion.meterHold;
    }
    else if (grHoldTime > 0.0)
    {
        grHoldTime -= elapsedSeconds;
    }
    else
    {
        grPeak = std::max (grLevel, grPeak - (float) (elapsedSeconds / motion.meterFall));
    }

    followAutoGain();

    // A lamp is lit or not, so the meter is repainted only when a lamp changes.
    const auto shown = shownLamps();
    const auto changed = shown != paintedLamps;
    paintedLamps = shown;
    return changed;
}

bool FooterBar::isLit (int lamp) const noexcept
{
    return reaches (grLevel, lampThreshold (lamp));
}

bool FooterBar::showsPeak (int lamp) const noexcept
{
    const auto threshold = lampThreshold (lamp);
    // Picks the unlit lamp at the top of the peak. A peak of 0.47 reaches lamp 6 (0.4) but not
    // lamp 5 (0.5), so lamp 6 shows it; lamp 7 (0.3) is ruled out because 0.47 also reaches 0.4.
    return ! isLit (lamp) && reaches (grPeak, threshold) && ! reaches (grPeak, threshold + kPeakLampSpan);
}

juce::uint32 FooterBar::shownLamps() const noexcept
{
    juce::uint32 shown = 0;
    for (int lamp = 0; lamp < kNumLamps; ++lamp)
    {
        // Lit lamps take bits 0 to 9 and the peak bits 10 to 19. Level 0.2 with peak 0.47 sets
        // bits 8 and 9 for the lit lamps and bit 16 for lamp 6.
        if (isLit (lamp))
            shown |= 1u << lamp;
        else if (showsPeak (lamp))
            shown |= 1u << (lamp + kNumLamps);
    }
    return shown;
}

void FooterBar::followAutoGain()
{
    // The applied gain moves with the programme; its box is repainted apart from the meter. It is
    // formatted only when it or the switch moved: in silence both hold still for good.
    const auto followed = std::pair { autoGainSwitch.getToggleState(), visualState.autoGainDb.load (std::memory_order_relaxed) };
    // followedAutoGain is empty at first and equals no pair, so the first call gets past this
    // check.
    if (followed == followedAutoGain)
        return;

    followedAutoGain = followed;
    if (auto text = autoGainText (followed.first, followed.second); text != shownAutoGainText)
    {
        shownAutoGainText = std::move (text);
        repaint (kAutoGainReadout);
    }
}

juce::Rectangle<int> FooterBar::getRepaintArea()
{
    // The dark rim in paintLamp() reaches 1.4 pixels below a lamp, and the lamps are as tall as
    // the meter, so the margin must cover at least that.
    return kMeter.expanded (kRepaintMargin);
}

void FooterBar::resized()
{
    autoGainSwitch.setBounds (kAutoGainSwitch);
    outputKnob.setBounds (kOutputKnob);
}

void FooterBar::paint (juce::Graphics& g)
{
    const auto& colours = tokens().colours;
    drawModuleLabel (g, "AUTO GAIN", kAutoGainLabel, autoGainSwitch.getToggleState() ? colours.ember400 : colours.textTertiary,
                     TypeStyle::Control);
    drawModuleLabel (g, "OUTPUT", kOutputLabel, colours.textSecondary, TypeStyle::Control);
    drawModuleLabel (g, "GAIN REDUCTION", kGainReductionLabel, colours.textSecondary, TypeStyle::Control);

    paintAutoGainReadout (g);
    paintOutputReadout (g);
    paintMeter (g);
    paintScale (g);
}

void FooterBar::paintAutoGainReadout (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;
    drawWell (g, kAutoGainReadout.toFloat(), kReadoutCorner);
    g.setColour (autoGainSwitch.getToggleState() ? colours.ember400 : colours.disabled);
    drawLabel (g, getAutoGainText(), kAutoGainReadout.toFloat(), TypeStyle::Value, juce::Justification::centred);
}

void FooterBar::paintOutputReadout (juce::Graphics& g) const
{
    if (findParameter (context, param::output) == nullptr)
        return;

    drawWell (g, kOutputReadout.toFloat(), kReadoutCorner);
    g.setColour (tokens().colours.ember400);
    drawLabel (g, formattedValue (context, param::output), kOutputReadout.toFloat(), TypeStyle::Value,
               juce::Justification::centred);
}

void FooterBar::paintMeter (juce::Graphics& g) const
{
    for (int lamp = 0; lamp < kNumLamps; ++lamp)
        paintLamp (g, lamp);
}

void FooterBar::paintLamp (juce::Graphics& g, int lamp) const
{
    const auto& colours = tokens().colours;
    const auto area = lampArea (lamp);
    const auto threshold = lampThreshold (lamp);
    const auto lit = isLit (lamp);
    const auto peakLamp = showsPeak (lamp);

    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillEllipse (area.getX() - 0.65f, area.getY() + 0.1f, area.getWidth() + 1.3f, area.getHeight() + 1.3f);

    // Lamps 0 to 4, above half scale, light in ember300; lamp 5 sits exactly on 0.5 and keeps
    // ember500.
    const auto tint = lit ? (threshold > 0.5f ? colours.ember300 : colours.ember500)
                          : peakLamp ? colours.ember300.withMultipliedAlpha (0.55f)
                                     : colours.steel.withMultipliedAlpha (0.13f);
    const auto brighten = lit ? 0.22f : 0.04f;
    g.setGradientFill (juce::ColourGradient::vertical (tint.brighter (brighten), area.getY(), tint.darker (0.28f), area.getBottom()));
    g.fillEllipse (area);

    g.setColour (colours.edgeTop.withMultipliedAlpha (lit ? 0.42f : 0.15f));
    g.drawEllipse (area.reduced (0.5f), 1.0f);
}

void FooterBar::paintScale (juce::Graphics& g) const
{
    g.setColour (tokens().colours.textTertiary.withMultipliedAlpha (0.85f));
    drawMeterScale (g, kScale.toFloat(), { { "-24", juce::Justification::centredLeft },
                                           { "-18", juce::Justification::centred },
                                           { "-12", juce::Justification::centred },
                                           { "-6", juce::Justification::centred },
                                           { "0", juce::Justification::centredRight } });
}

} // namespace cindral::ui
