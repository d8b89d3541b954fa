/*
 * Shows two knobs with value plates above a correlation meter whose bar grows left or right from
 * the centre. Parameter changes repaint the whole panel through attachments, while the meter is
 * driven by animate, which reads the engine's atomics and moves two tweens towards them. Painting
 * uses only the tweens' current values for the meter, so correlationBar, the centre line and the
 * scale agree within a frame.
 */
#include "ui/panels/StereoPanel.h"

#include "ui/design/DrawingHelpers.h"
#include "ui/panels/PanelParts.h"

#include <cmath>

namespace cindral::ui
{

namespace
{
    // A width within 0.5 of 100 counts as untouched: 100.4 leaves the plate inactive, 100.6 makes
    // it active.
    constexpr float kUntouchedWidth = 100.0f;
    constexpr float kWidthTolerance = 0.5f;

    // Fixed layout in the panel's coordinates. Each readout starts 4 pixels right of its knob and
    // shares its height, so a knob and its plate have to be moved together.
    const juce::Rectangle<int> kWidthLabel { 16, 34, 116, 12 };
    const juce::Rectangle<int> kWidthKnob { 16, 48, 44, 44 };
    const juce::Rectangle<int> kWidthReadout { 64, 48, 68, 44 };
    const juce::Rectangle<int> kBassMonoLabel { 144, 34, 120, 12 };
    const juce::Rectangle<int> kBassMonoKnob { 144, 48, 44, 44 };
    const juce::Rectangle<int> kBassMonoReadout { 192, 48, 72, 44 };
    const juce::Rectangle<int> kCorrelationLabel { 16, 90, 248, 10 };
    const juce::Rectangle<int> kMeter { 16, 100, 248, 8 };
    const juce::Rectangle<int> kScale { 16, 110, 248, 8 };

    constexpr int kRepaintMargin = 2;
    constexpr float kMeterCorner = 3.0f;
    constexpr float kBarInset = 2.0f;
    constexpr float kBarCorner = 2.0f;
    // Bars this short, in pixels, or signals at or below kFadedOut give an empty rectangle instead
    // of a sliver.
    constexpr float kShortestBar = 0.5f;
    constexpr float kFadedOut = 0.01f;
}

StereoPanel::StereoPanel (UIContext& uiContext, VisualState& state)
    : AnimatedComponent (uiContext.animations),
      context (uiContext),
      visualState (state),
      widthKnob (uiContext, param::width, CindralKnob::Size::Small),
      bassMonoKnob (uiContext, param::bassMono, CindralKnob::Size::Small)
{
    prepareModuleKnob (widthKnob, "Stereo width. Fully down is mono, centre is untouched, fully up doubles the sides.");
    prepareModuleKnob (bassMonoKnob, "Centres everything below this corner, so the low end cannot cancel when the mix is summed. Fully down is off.");
    addAndMakeVisible (widthKnob);
    addAndMakeVisible (bassMonoKnob);
    widthKnob.setBipolar (true);

    // The readouts lie outside getRepaintArea, so a parameter change has to repaint the panel
    // itself.
    for (const auto index : { param::width, param::bassMono })
        attachments.push_back (attachToParameter (findParameter (context, index), [this] (float) { repaint(); }));

    // The signal starts at zero, so no bar shows until a signal is reported, although the
    // correlation starts at full.
    correlationTween.jumpTo (1.0f);
    signalTween.jumpTo (0.0f);
}

StereoPanel::~StereoPanel() = default;

StereoPanel::Readout StereoPanel::widthReadout() const
{
    return { formattedValue (context, param::width),
             std::abs (context.plainValue (param::width) - kUntouchedWidth) > kWidthTolerance };
}

// Below kHighPassOffBelowHz the plate reads OFF and inactive, whatever the exact value; from that
// corner up it shows the formatted value.
StereoPanel::Readout StereoPanel::bassMonoReadout() const
{
    if (context.plainValue (param::bassMono) < kHighPassOffBelowHz)
        return { "OFF", false };

    return { formattedValue (context, param::bassMono), true };
}

bool StereoPanel::animate (double elapsedSeconds)
{
    const auto settle = tokens().motion.settle;
    // Relaxed loads are enough, as each value is used on its own and orders no other data.
    correlationTween.animateTo (visualState.correlation.load (std::memory_order_relaxed), settle, easeOutQuart);
    signalTween.animateTo (visualState.hasSignal.load (std::memory_order_relaxed) ? 1.0f : 0.0f, settle, easeOutQuart);

    // Both tweens are advanced before the results are combined: calling them inside the || would
    // skip the second whenever the first moved.
    const auto correlationMoved = correlationTween.advance (elapsedSeconds);
    const auto signalMoved = signalTween.advance (elapsedSeconds);
    return correlationMoved || signalMoved;
}

// Covers x 14 to 266 and y 98 to 118, leaving the knobs and plates out of the meter's animation.
juce::Rectangle<int> StereoPanel::getRepaintArea()
{
    // The scale under the meter dims with the signal too, so it is repainted with the meter.
    return kMeter.expanded (kRepaintMargin).getUnion (kScale);
}

void StereoPanel::resized()
{
    widthKnob.setBounds (kWidthKnob);
    bassMonoKnob.setBounds (kBassMonoKnob);
}

void StereoPanel::paint (juce::Graphics& g)
{
    const auto caption = tokens().colours.textTertiary;
    drawModuleLabel (g, "WIDTH", kWidthLabel, caption, TypeStyle::Micro);
    drawModuleLabel (g, "BASS MONO", kBassMonoLabel, caption, TypeStyle::Micro);
    drawModuleLabel (g, "CORRELATION", kCorrelationLabel, caption, TypeStyle::Micro);

    // A plate is drawn only when its parameter is found, and the same holds for bass mono below.
    if (findParameter (context, param::width) != nullptr)
    {
        const auto readout = widthReadout();
        drawReadoutPlate (g, kWidthReadout.toFloat(), readout.text, readout.active);
    }

    if (findParameter (context, param::bassMono) != nullptr)
    {
        const auto readout = bassMonoReadout();
        drawReadoutPlate (g, kBassMonoReadout.toFloat(), readout.text, readout.active);
    }

    paintCorrelationMeter (g);
    paintCorrelationScale (g);
}

// The bar's length follows the size of the correlation, its side the sign. The meter is 248 wide,
// so each half is 124, less an inset of 2 at the outer end. At -0.5 the length is 61 and the bar
// runs from x 79 to the centre at 140; at +0.5 it runs from 140 to 201.
juce::Rectangle<float> StereoPanel::correlationBar() const
{
    const auto meter = kMeter.toFloat();
    const auto correlation = juce::jlimit (-1.0f, 1.0f, correlationTween.current);
    const auto signal = juce::jlimit (0.0f, 1.0f, signalTween.current);
    const auto half = meter.getWidth() * 0.5f;
    const auto length = std::abs (correlation) * (half - kBarInset);

    if (length <= kShortestBar || signal <= kFadedOut)
        return {};

    const auto left = correlation >= 0.0f ? meter.getX() + half : meter.getX() + half - length;
    return { left, meter.getY() + kBarInset, length, meter.getHeight() - 2.0f * kBarInset };
}

void StereoPanel::paintCorrelationMeter (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;
    const auto meter = kMeter.toFloat();
    const auto signal = juce::jlimit (0.0f, 1.0f, signalTween.current);
    // The well has to come before the bar and the centre line, which are drawn over it.
    paintBackdropLayersUnlessBelow (g);

    if (const auto bar = correlationBar(); ! bar.isEmpty())
    {
        // Negative correlation takes the warning colour. The signal scales the alpha, so the bar
        // fades as well as vanishing at the cut-off in correlationBar.
        const auto tint = (correlationTween.current >= 0.0f ? colours.ember400 : colours.warning).withMultipliedAlpha (signal);
        g.setGradientFill (juce::ColourGradient::vertical (tint.brighter (0.18f), bar.getY(), tint.darker (0.16f), bar.getBottom()));
        g.fillRoundedRectangle (bar, kBarCorner);
    }

    // The centre line stays visible without a signal: its alpha factor runs from 0.28 at silence
    // to 0.50 at full signal.
    g.setColour (colours.steel.withMultipliedAlpha (signal * 0.22f + 0.28f));
    g.fillRect (juce::Rectangle<float> (meter.getCentreX() - 0.5f, meter.getY() + 1.0f, 1.0f, meter.getHeight() - 2.0f));
}

void StereoPanel::paintBackdropLayers (juce::Graphics& g) const
{
    drawWell (g, kMeter.toFloat(), kMeterCorner);
}

void StereoPanel::paintCorrelationScale (juce::Graphics& g) const
{
    const auto signal = juce::jlimit (0.0f, 1.0f, signalTween.current);
    // The scale dims less than the centre line, from a factor of 0.85 at full signal to 0.48
    // without one, so its figures remain on show.
    g.setColour (tokens().colours.textTertiary.withMultipliedAlpha (signal * 0.37f + 0.48f));
    drawMeterScale (g, kScale.toFloat(), { { "-1", juce::Justification::centredLeft },
                                           { "0", juce::Justification::centred },
                                           { "+1", juce::Justification::centredRight } });
}

} // namespace cindral::ui
