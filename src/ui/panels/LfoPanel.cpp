/*
 * Lays out and draws the LFO section: rate, division, shape and retrigger controls, a two-cycle
 * wave preview, and a row of destinations with a switch and a depth knob each. Parameter
 * attachments push changes into the panel, where the division decides whether the rate is a synced
 * length or a value in Hz, and which of two stacked knobs shows. The preview has two layers, a
 * cached wave and a playhead on top. animate() takes the phase from VisualState, and
 * getRepaintArea() then limits the redraw to the old and new playhead columns.
 */
#include "ui/panels/LfoPanel.h"

#include "engine/ModulationLfo.h"
#include "shared/ValueText.h"
#include "ui/controls/ValueFormat.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/panels/PanelParts.h"

#include <algorithm>
#include <cmath>

namespace cindral::ui
{

namespace
{
    // Last index of the two ten-entry label tables below, which share one order; all three have to
    // change together.
    constexpr int kLastRateIndex = 9;
    constexpr int kSwitchFaceWidth = 24;
    constexpr int kSwitchFaceHeight = 14;
    constexpr float kDepthRingInset = 4.0f;

    const std::array<const char*, 10> kShortRateLabels { "8B", "4B", "2B", "1B", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
    const std::array<const char*, 10> kLongRateLabels { "8 Bars", "4 Bars", "2 Bars", "1 Bar", "1/2",
                                                         "1/4", "1/8", "1/16", "1/32", "1/64" };

    const juce::Rectangle<int> kRateLabel { 16, 34, 94, 12 };
    const juce::Rectangle<int> kRateKnob { 16, 48, 44, 44 };
    const juce::Rectangle<int> kRateStrip { 60, 48, 50, 44 };
    const juce::Rectangle<int> kDivisionLabel { 116, 34, 94, 12 };
    const juce::Rectangle<int> kDivisionKnob { 116, 48, 44, 44 };
    const juce::Rectangle<int> kDivisionStrip { 160, 48, 50, 44 };
    const juce::Rectangle<int> kShapeLabel { 216, 34, 116, 12 };
    const juce::Rectangle<int> kShapeStrip { 216, 48, 116, 40 };
    const juce::Rectangle<int> kRetriggerLabel { 336, 34, 76, 12 };
    const juce::Rectangle<int> kRetriggerSwitch { 344, 48, 60, 40 };
    const juce::Rectangle<int> kTitle { 16, 108, 388, 18 };
    const juce::Rectangle<int> kTitleAndPreview { 16, 108, 388, 90 };
    const juce::Rectangle<int> kDestinationsLabel { 16, 206, 388, 12 };

    constexpr int kDestinationPitch = 97;
    const juce::Rectangle<int> kDestinationLabel { 16, 222, 91, 12 };
    const juce::Rectangle<int> kDestinationSwitch { 17, 236, 44, 44 };
    const juce::Rectangle<int> kDestinationKnob { 62, 236, 44, 44 };
    const juce::Rectangle<int> kDestinationValue { 16, 280, 91, 14 };

    // Share of the preview's height that a value of 1 rises above the middle; 0.45 leaves a
    // twentieth free at top and bottom for the stroke.
    constexpr float kWaveAmplitude = 0.45f;
    constexpr float kWaveStroke = 1.6f;
    constexpr float kPlayheadDot = 6.0f;
    constexpr int kPreviewRepaintMargin = 2;

    juce::Rectangle<int> forDestination (juce::Rectangle<int> first, int destination)
    {
        return first.translated (kDestinationPitch * destination, 0);
    }

    /** The preview's value at `cycles` (0..2) into its two cycles. The end of the second cycle
        belongs to that cycle, so a ramp or a held step runs to the right edge instead of
        dropping into a third cycle at the last point. */
    float previewValue (int shape, float cycles)
    {
        // At 1.25 this is cycle 1 at phase 0.25. At 2.0 the floor of 2 is held to 1, so the phase
        // passed on is 1.0 and not 0 in a new cycle.
        const auto cycle = juce::jlimit (0, 1, (int) std::floor (cycles));
        return ModulationLfo::waveform (shape, cycles - (float) cycle, cycle);
    }
}

namespace lfoRate
{
    juce::String displayText (int rateIndex, int division, float freeRateHz)
    {
        if (division == ModulationLfo::freeRunning)
            return parameterValueText (param::lfoRateHz, freeRateHz);

        // An index outside the table is pulled to its nearest end: 12 reads as 9, the 1/64 entry.
        return kShortRateLabels[(size_t) juce::jlimit (0, kLastRateIndex, rateIndex)]
               + ModulationLfo::divisionSuffix (division);
    }

    juce::String itemText (int item, int division)
    {
        // The item names stay bars and note lengths whatever the division; the rate in Hz appears
        // through displayText() alone.
        return kLongRateLabels[(size_t) juce::jlimit (0, kLastRateIndex, item)] + ModulationLfo::divisionSuffix (division);
    }
}

LfoPanel::LfoPanel (UIContext& contextToUse, VisualState& visualStateToUse)
    : AnimatedComponent (contextToUse.animations),
      context (contextToUse),
      visualState (visualStateToUse),
      syncRateKnob (contextToUse, param::lfoRate, CindralKnob::Size::Small),
      freeRateKnob (contextToUse, param::lfoRateHz, CindralKnob::Size::Small),
      divisionKnob (contextToUse, param::lfoDiv, CindralKnob::Size::Small),
      rateStrip (contextToUse, param::lfoRate, ChoiceStrip::Style::Dropdown),
      divisionStrip (contextToUse, param::lfoDiv, ChoiceStrip::Style::Dropdown),
      shapeStrip (contextToUse, param::lfoShape, ChoiceStrip::Style::Dropdown),
      retriggerSwitch (contextToUse, param::lfoRetrig)
{
    const std::pair<CindralKnob*, const char*> knobs[] {
        { &syncRateKnob, "Turn to step the sync rate." },
        { &freeRateKnob, "Turn to set the rate in Hz." },
        { &divisionKnob, "Turn to step straight, triplet, dotted or free." },
    };
    for (const auto& [knob, tooltip] : knobs)
    {
        prepareModuleKnob (*knob, tooltip);
        addAndMakeVisible (knob);
    }

    retriggerSwitch.setText ({});
    retriggerSwitch.setFaceSize (kSwitchFaceWidth, kSwitchFaceHeight);
    retriggerSwitch.setTooltip ("Retrigger: resets the phase when the transport starts.");
    retriggerSwitch.onStateChange = [this] (bool) { repaint(); };
    for (auto* child : std::initializer_list<juce::Component*> { &rateStrip, &divisionStrip, &shapeStrip, &retriggerSwitch })
        addAndMakeVisible (child);

    // Both lambdas read the parameters when they are called, so after a change of division or of
    // the rate in Hz the strip needs a repaint, not a new text.
    rateStrip.displayText = [this]
    {
        return lfoRate::displayText (choiceValue (param::lfoRate), choiceValue (param::lfoDiv), context.plainValue (param::lfoRateHz));
    };
    rateStrip.itemText = [this] (int item) { return lfoRate::itemText (item, choiceValue (param::lfoDiv)); };
    shapeStrip.setTooltip ("Waveform.");
    divisionStrip.setTooltip ("Straight, triplet or dotted timing, or free running in Hz.");
    divisionStrip.shortLabels = { "STR", "TRI", "DOT", "HZ" };

    // Comes after the children are added: once applyDivision() has hidden one of the rate knobs, a
    // later addAndMakeVisible() would show it again.
    divisionAttachment = attachToParameter (findParameter (context, param::lfoDiv), [this] (float division) { applyDivision (division); });
    freeRateAttachment = attachToParameter (findParameter (context, param::lfoRateHz), [this] (float) { rateStrip.repaint(); });
    shapeAttachment = attachToParameter (findParameter (context, param::lfoShape), [this] (float) { repaint(); });

    buildDestination (destinations[frequency], param::lfoFreqOn, param::lfoFreqDepth, "FREQ",
                      "Sweeps the boost. Two octaves either way at full depth.");
    buildDestination (destinations[volume], param::lfoVolOn, param::lfoVolDepth, "VOLUME",
                      "Tremolo. Only ever cuts, never boosts above unity.");
    buildDestination (destinations[pan], param::lfoPanOn, param::lfoPanDepth, "PAN",
                      "Constant-power auto-pan. Does nothing in mono.");
    buildDestination (destinations[zovaz], param::lfoZovazOn, param::lfoZovazDepth, "ZOVAZ",
                      "Swings the macro itself. The bird moves with it.");
}

LfoPanel::~LfoPanel()
{
    // Their callbacks reach the children, which are destroyed before the attachments would be.
    divisionAttachment.reset();
    freeRateAttachment.reset();
    shapeAttachment.reset();
}

void LfoPanel::buildDestination (Destination& destination, int onParameterIndex, int depthParameterIndex,
                                 const juce::String& label, const juce::String& tooltip)
{
    destination.label = label;
    destination.onParameterIndex = onParameterIndex;
    destination.depthParameterIndex = depthParameterIndex;

    // Switch and knob live on the heap, so the references to them taken here stay good for as long
    // as the entry owns them.
    destination.onSwitch = std::make_unique<GlassButton> (context, onParameterIndex);
    auto& onSwitch = *destination.onSwitch;
    onSwitch.setText ({});
    onSwitch.setTooltip (tooltip);
    onSwitch.setFaceSize (kSwitchFaceWidth, kSwitchFaceHeight);
    onSwitch.onStateChange = [this] (bool) { repaint(); };
    addAndMakeVisible (onSwitch);

    destination.depthKnob = std::make_unique<CindralKnob> (context, depthParameterIndex, CindralKnob::Size::Small);
    auto& depthKnob = *destination.depthKnob;
    prepareModuleKnob (depthKnob, tooltip + " Depth.");
    depthKnob.ringInset = kDepthRingInset;
    addAndMakeVisible (depthKnob);
    // A destination that is off still has to take a turn of its knob, because that is how
    // syncDestinationSwitch() gets to switch it on.
    depthKnob.setInteractiveWhenInactive (true);

    destination.depthAttachment = attachToParameter (findParameter (context, depthParameterIndex), [this] (float) { repaint(); });
    destination.onAttachment = attachToParameter (findParameter (context, onParameterIndex),
                                                  [&depthKnob] (float on) { depthKnob.setActive (on >= 0.5f); });
    // Captures the Destination by reference, so the entry must not move after this call. The depth
    // attachment above merely repaints; a depth change that arrives through it alone leaves the
    // switch as it is.
    depthKnob.onUserChange = [this, &destination] { syncDestinationSwitch (destination); };
}

void LfoPanel::applyDivision (float division)
{
    const auto free = juce::roundToInt (division) == ModulationLfo::freeRunning;
    // The two rate knobs have the same bounds, so exactly one of them may be visible.
    syncRateKnob.setVisible (! free);
    freeRateKnob.setVisible (free);
    rateStrip.enabled = ! free;
    rateStrip.setTooltip (free ? "Rate in Hz. Turn the dial to set it." : "Cycle length, in bars or note divisions.");
    rateStrip.repaint();
}

// The link runs from depth to switch and not back: the switch's own callback repaints and leaves
// the depth alone, so a destination can be on at zero depth.
void LfoPanel::syncDestinationSwitch (const Destination& destination)
{
    auto* depth = findParameter (context, destination.depthParameterIndex);
    auto* onParameter = findParameter (context, destination.onParameterIndex);
    if (depth == nullptr || onParameter == nullptr)
        return;

    // getValue() is normalised, so above zero means above the bottom of the depth range. Turning
    // the depth from 0 to 0.1 switches the destination on, and turning it back to 0 switches it
    // off.
    const auto depthAboveZero = depth->getValue() > 0.0f;
    // Turning the knob further while the destination is on ends here, so one drag does not send
    // the host a string of identical switch changes.
    if (isSwitchedOn (destination.onParameterIndex) == depthAboveZero)
        return;

    onParameter->beginChangeGesture();
    onParameter->setValueNotifyingHost (depthAboveZero ? 1.0f : 0.0f);
    onParameter->endChangeGesture();
    repaint();
}

int LfoPanel::choiceValue (int parameterIndex) const noexcept
{
    return juce::roundToInt (context.plainValue (parameterIndex));
}

bool LfoPanel::isSwitchedOn (int parameterIndex) const noexcept
{
    return context.plainValue (parameterIndex) >= 0.5f;
}

bool LfoPanel::anyDestinationOn() const noexcept
{
    return std::any_of (destinations.begin(), destinations.end(),
                        [this] (const Destination& d) { return isSwitchedOn (d.onParameterIndex); });
}

//==============================================================================
void LfoPanel::resized()
{
    syncRateKnob.setBounds (kRateKnob);
    freeRateKnob.setBounds (kRateKnob);
    rateStrip.setBounds (kRateStrip);
    divisionKnob.setBounds (kDivisionKnob);
    divisionStrip.setBounds (kDivisionStrip);
    shapeStrip.setBounds (kShapeStrip);
    retriggerSwitch.setBounds (kRetriggerSwitch);

    for (int i = 0; i < kNumDestinations; ++i)
    {
        destinations[(size_t) i].onSwitch->setBounds (forDestination (kDestinationSwitch, i));
        destinations[(size_t) i].depthKnob->setBounds (forDestination (kDestinationKnob, i));
    }

    // The title's 18 pixels come off the top, leaving 388 by 72 at (16, 126). Until the first
    // layout the preview is empty and paintPreview() draws nothing.
    preview = kTitleAndPreview.withTrimmedTop (kTitle.getHeight());
}

bool LfoPanel::animate (double)
{
    const auto phase = visualState.lfoPhase.load (std::memory_order_relaxed);
    if (juce::approximatelyEqual (phase, drawnPhase))
        return false;

    // The old phase has to be kept first: getRepaintArea() needs it to clear the playhead from
    // where it was.
    previousPhase = drawnPhase;
    drawnPhase = phase;
    return true;
}

// When the phase wraps, say from 0.98 to 0.02, the union is one rectangle from about x 20 to 206,
// so nearly the whole first cycle is repainted for that step.
juce::Rectangle<int> LfoPanel::getRepaintArea()
{
    // Only the columns the playhead leaves and enters: the wave under them is unchanged.
    return playheadColumn (previousPhase).getUnion (playheadColumn (drawnPhase));
}

// A full phase sweep covers the first cycle, the left half: on the 388 pixel preview at x 16,
// phase 0.5 gives 113 and phase 1 gives 210.
float LfoPanel::playheadX (float phase) const noexcept
{
    // The preview shows two cycles.
    return (float) preview.getX() + phase * 0.5f * (float) preview.getWidth();
}

juce::Rectangle<int> LfoPanel::playheadColumn (float phase) const
{
    // The dot stands out half its width past either end of the preview.
    const auto x = playheadX (phase);
    const auto dotOverhang = (int) std::ceil (kPlayheadDot * 0.5f);
    // At phase 0.5 the dot spans x 110 to 116 and the column 108 to 118, margin included. The clip
    // is widened by the dot's overhang of 3 plus the margin, so at phase 0, where the column
    // starts at 11, nothing of it is cut off.
    return juce::Rectangle<float> (x - kPlayheadDot * 0.5f, (float) preview.getY(), kPlayheadDot, (float) preview.getHeight())
        .getSmallestIntegerContainer()
        .expanded (kPreviewRepaintMargin)
        .getIntersection (preview.expanded (dotOverhang + kPreviewRepaintMargin, kPreviewRepaintMargin));
}

void LfoPanel::paint (juce::Graphics& g)
{
    paintLabels (g);
    paintDestinationTexts (g);
    paintPreview (g);
}

void LfoPanel::paintLabels (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;

    // The playhead repaints a narrow column of the preview many times a second; texts it does not
    // reach are not laid out for it.
    const auto label = [&g] (const char* text, juce::Rectangle<int> area, juce::Colour colour, TypeStyle style,
                             juce::Justification justification)
    {
        if (! repaintReachesText (g, area))
            return;

        g.setColour (colour);
        drawLabel (g, text, area.toFloat(), style, justification);
    };

    label ("LFO", kTitle, colours.ember500, TypeStyle::Module, juce::Justification::centredLeft);

    for (const auto& [text, area] : { std::pair { "RATE", kRateLabel }, std::pair { "DIVISION", kDivisionLabel },
                                      std::pair { "SHAPE", kShapeLabel }, std::pair { "DESTINATIONS", kDestinationsLabel } })
        label (text, area, colours.textTertiary, TypeStyle::Micro, juce::Justification::centredLeft);

    label ("RETRIGGER", kRetriggerLabel, retriggerSwitch.getToggleState() ? colours.ember400 : colours.textTertiary,
           TypeStyle::Micro, juce::Justification::centred);
}

void LfoPanel::paintDestinationTexts (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;

    for (int i = 0; i < kNumDestinations; ++i)
    {
        if (! repaintReachesText (g, forDestination (kDestinationLabel, i).getUnion (forDestination (kDestinationValue, i))))
            continue;

        const auto& destination = destinations[(size_t) i];
        const auto on = isSwitchedOn (destination.onParameterIndex);

        g.setColour (on ? colours.ember400 : colours.textTertiary);
        drawLabel (g, destination.label, forDestination (kDestinationLabel, i).toFloat(), TypeStyle::Micro,
                   juce::Justification::centred);

        const auto* depth = findParameter (context, destination.depthParameterIndex);
        if (depth == nullptr)
            continue;

        // Dimmed with its knob while the destination is off, so the two read as one control.
        g.setColour (on ? colours.ember400 : colours.textTertiary);
        drawLabel (g, formatParameterValue (destination.depthParameterIndex, *depth),
                   forDestination (kDestinationValue, i).toFloat(), TypeStyle::Micro, juce::Justification::centred);
    }
}

juce::Path LfoPanel::waveLine (int shape) const
{
    const auto area = preview.toFloat();
    // With the preview at y 126 and 72 high, mid is 162 and the amplitude 32.4, so a value of 1
    // lands at 129.6 and -1 at 194.4.
    const auto mid = area.getY() + area.getHeight() / 2.0f;
    const auto amplitude = area.getHeight() * kWaveAmplitude;
    // One step per pixel of width, and at least 2 so that the divisions below never see zero.
    const auto points = juce::jmax (preview.getWidth(), 2);

    juce::Path line;
    // The end is included to put a point on the right edge: i = points gives cycles = 2.0, the
    // case previewValue() holds in the second cycle.
    for (int i = 0; i <= points; ++i)
    {
        const auto cycles = 2.0f * (float) i / (float) points;
        const juce::Point<float> point { area.getX() + area.getWidth() * (float) i / (float) points,
                                         mid - previewValue (shape, cycles) * amplitude };
        if (i == 0)
            line.startNewSubPath (point);
        else
            line.lineTo (point);
    }
    return line;
}

void LfoPanel::paintWave (juce::Graphics& g, int shape) const
{
    const auto on = anyDestinationOn();
    // Folds tokens, shape and on state into one number: generation 3, shape 2 and on give 48 + 4 +
    // 1 = 53. Shapes have to stay within 0 to 7, as 8 would run into the next generation's
    // numbers. Whatever else the cached picture comes to depend on must be added here.
    const auto version = (float) (tokens().generation * 16 + shape * 2 + (on ? 1 : 0));

    // The stroke's round ends reach past the preview.
    wavePicture.draw (g, *this, preview.toFloat().expanded (kWaveStroke), version, [this, shape, on] (juce::Graphics& wg)
    {
        const auto& colours = tokens().colours;
        const auto area = preview.toFloat();
        wg.setColour (colours.edge.withMultipliedAlpha (0.4f));
        wg.fillRect (area.withY (area.getCentreY()).withHeight (1.0f));
        wg.setColour (on ? colours.ember400 : colours.steel.withMultipliedAlpha (0.7f));
        wg.strokePath (waveLine (shape), juce::PathStrokeType (kWaveStroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    });
}

void LfoPanel::paintPreview (juce::Graphics& g) const
{
    if (preview.getWidth() < 1 || preview.getHeight() < 1)
        return;

    const auto& colours = tokens().colours;
    const auto area = preview.toFloat();
    // Has to match mid and amplitude in waveLine(), or the dot would leave the line.
    const auto mid = area.getY() + area.getHeight() / 2.0f;
    const auto amplitude = area.getHeight() * kWaveAmplitude;
    const auto shape = choiceValue (param::lfoShape);

    // The wave goes down first so the playhead lies on top. The playhead is kept out of the cached
    // picture because it moves with the phase.
    paintWave (g, shape);

    // Uses drawnPhase and not the live value in VisualState, so the playhead lands in the column
    // that getRepaintArea() reported.
    const auto x = playheadX (drawnPhase);
    g.setColour (colours.ember300.withMultipliedAlpha (0.35f));
    g.fillRect (juce::Rectangle<float> (x - 0.5f, area.getY(), 1.0f, area.getHeight()));

    g.setColour (colours.ember300);
    // The playhead stays in the first cycle, so the cycle passed is 0, as previewValue() does for
    // cycles below 1.
    g.fillEllipse (juce::Rectangle<float> (kPlayheadDot, kPlayheadDot)
                       .withCentre ({ x, mid - ModulationLfo::waveform (shape, drawnPhase, 0) * amplitude }));
}

} // namespace cindral::ui
