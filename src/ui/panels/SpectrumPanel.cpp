/*
 * Shows the input and output spectra on a logarithmic frequency graph and lets the mouse set the
 * boost frequency and the two ends of the note range. On each tick animate() copies new detector
 * results and glides the shown frequency and boost towards the values in the visual state;
 * painting reads those copies and the current parameter values. A drag goes the other way: it
 * writes the parameter, whose attachment stores the new frequency in the visual state, and the
 * next ticks move the handle there. Every position is derived from graphArea(), so both layouts
 * share the same drawing and hit testing. A press opens a host gesture that must be closed exactly
 * once, and dragTarget keeps track of it.
 */
#include "ui/panels/SpectrumPanel.h"

#include "engine/NoteHelpers.h"
#include "plugin/CindralProcessor.h"
#include "ui/design/DrawingHelpers.h"
#include "ui/resources/ResourceCache.h"

#include <cmath>
#include <limits>

namespace cindral::ui
{

namespace
{
    constexpr float kLowestHz = 20.0f;
    constexpr float kHighestHz = 20000.0f;
    // The ratio of the highest to the lowest frequency, 20000 / 20, which spans three decades. It
    // must change together with those two, or the x positions no longer fit the graph.
    constexpr float kDecadesShown = 1000.0f;
    constexpr float kFloorDb = -60.0f;
    // With the floor at -60 dB the graph's top edge is at +12 dB, and 0 dB lies 60 / 72 or about
    // 83% of the way up.
    constexpr float kLevelRangeDb = 72.0f;

    const juce::Rectangle<float> kGraph { 44.0f, 28.0f, 590.0f, 70.0f };
    // Shares its left edge and width with the graph so that the labels line up with the grid
    // lines. It starts 2 pixels below the graph's bottom at 98, just past the well's margin.
    const juce::Rectangle<float> kLabelStrip { 44.0f, 100.0f, 590.0f, 14.0f };
    constexpr float kLevelLabelLeft = 16.0f;
    constexpr float kLevelLabelWidth = 24.0f;
    constexpr float kLevelLabelHeight = 11.0f;
    constexpr float kSimpleLabelStrip = 14.0f;

    constexpr float kWellMargin = 2.0f;
    constexpr float kWellCorner = 3.0f;
    // Room for the handle's glow. At full boost in the full layout the handle is 7 pixels under
    // the graph's top and the glow reaches 18 pixels from its centre, so it stands out by 11.
    constexpr float kClipOverhang = 12.0f;
    constexpr float kBracketEndOverhang = 1.0f;
    constexpr float kGridLabelWidth = 40.0f;

    constexpr float kBracketHitWidth = 44.0f;
    constexpr float kPeakHitDistance = 18.0f;
    // Two semitones as a frequency ratio, 2 to the power of 2/12.
    constexpr float kWholeTone = 1.1225f;
    // Keeps the width calculation of the boost band from dividing by zero.
    constexpr float kMinimumResonance = 0.1f;
    constexpr float kMaximumBoostDb = 18.0f;

    constexpr int kGlowSize = 36;
    constexpr float kReadoutWidth = 104.0f;
    constexpr float kReadoutHeight = 14.0f;
    constexpr float kReadoutGap = 2.0f;
    constexpr float kInsideLevelLabelInset = 4.0f;
    constexpr float kPeakLabelWidth = 30.0f;
    constexpr float kPeakLabelHeight = 12.0f;
    constexpr float kPeakLabelGap = 2.0f;
    constexpr int kMaxPeakLabels = 3;

    // A band that moves less than this would move a few hundredths of a pixel: no repaint.
    constexpr float kVisibleLevelStep = 0.001f;

    struct GridLine
    {
        float frequencyHz;
        const char* label;
    };

    constexpr std::array<GridLine, 10> kFrequencyGrid { { { 20.0f, "20" }, { 50.0f, "50" }, { 100.0f, "100" },
                                                          { 200.0f, "200" }, { 500.0f, "500" }, { 1000.0f, "1k" },
                                                          { 2000.0f, "2k" }, { 5000.0f, "5k" }, { 10000.0f, "10k" },
                                                          { 20000.0f, "20k" } } };

    struct LevelLine
    {
        float decibels;
        const char* label;
        float alpha;
    };

    constexpr std::array<LevelLine, 3> kLevelGrid { { { 0.0f, "0", 0.38f }, { -12.0f, "-12", 0.16f }, { -24.0f, "-24", 0.16f } } };

    // Turns decibels into a share of the graph's height: -12 dB gives 48 / 72 = 0.667, which is y
    // 51.3 in the full layout. Levels outside the scale end up on the nearest edge, as levelToY
    // limits them.
    float decibelsToY (float decibels, juce::Rectangle<float> graph) noexcept
    {
        return spectrum::levelToY ((decibels - kFloorDb) / kLevelRangeDb, graph);
    }

    bool bandsMoved (const NoteDetector::Bands& shown, const NoteDetector::Bands& latest) noexcept
    {
        // The comparison is with the bands on screen and not with those of the last tick, so a
        // slow drift adds up. Three steps of 0.0004 make 0.0012 and trigger a repaint on the
        // third.
        for (size_t i = 0; i < shown.size(); ++i)
            if (std::abs (shown[i] - latest[i]) > kVisibleLevelStep)
                return true;

        return false;
    }

    bool samePeaks (const NoteDetector::Peaks& a, const NoteDetector::Peaks& b, int count) noexcept
    {
        // Looks at the first `count` entries only, so the caller must compare the two counts
        // beforehand. The entries behind them may hold old peaks.
        for (size_t i = 0; i < (size_t) count; ++i)
            if (a[i].frequencyHz != b[i].frequencyHz || a[i].note != b[i].note)
                return false;

        return true;
    }

    int parameterIndexFor (int target) noexcept
    {
        // Anything but a bracket gives the boost frequency, including `none`. Double-clicks rely
        // on that, while draggedParameter() rules out `none` itself.
        return target == SpectrumPanel::lowBracket ? param::keyLow : target == SpectrumPanel::highBracket ? param::keyHigh : param::freq;
    }

    /** A box of `width` at `left`, kept inside the graph's horizontal extent. */
    float keptInside (float left, float width, juce::Rectangle<float> graph) noexcept
    {
        // The inner jmax keeps the upper limit from falling below the lower one when the graph is
        // narrower than the box. In the full layout a 104 wide box centred on 20 kHz would start
        // at 582 and is moved to 530, so that it ends at the graph's edge, 634.
        return juce::jlimit (graph.getX(), juce::jmax (graph.getX(), graph.getRight() - width), left);
    }
}

namespace spectrum
{
    float frequencyToX (float frequencyHz, juce::Rectangle<float> graph) noexcept
    {
        // The limit also keeps zero and negative frequencies away from the logarithm. 200 Hz is
        // one decade above 20 Hz, a third of the width, so x is 44 + 590 / 3 or about 240.7 in the
        // full layout.
        const auto clamped = juce::jlimit (kLowestHz, kHighestHz, frequencyHz);
        return graph.getX() + std::log (clamped / kLowestHz) / std::log (kDecadesShown) * graph.getWidth();
    }

    float xToFrequency (float x, juce::Rectangle<float> graph) noexcept
    {
        if (graph.getWidth() <= 0.0f)
            return kLowestHz;

        // The inverse of frequencyToX, but without its limits: an x outside the graph gives a
        // frequency below 20 Hz or above 20 kHz, and dragTo() snaps the final value into the
        // parameter's range. The middle of the graph is 20 * sqrt(1000), about 632 Hz.
        return kLowestHz * std::pow (kDecadesShown, (x - graph.getX()) / graph.getWidth());
    }

    float levelToY (float level, juce::Rectangle<float> graph) noexcept
    {
        return graph.getBottom() - juce::jlimit (0.0f, 1.0f, level) * graph.getHeight();
    }

    juce::Path spectrumPath (const SpectrumAnalyser::Bands& levels, const SpectrumAnalyser::Bands& centresHz,
                             juce::Rectangle<float> graph)
    {
        juce::Path path;
        // Starts and ends on the graph's bottom edge so that the same closed outline can be filled
        // as well as stroked. The centres must rise from band to band, or the curve would run back
        // over itself.
        path.startNewSubPath (graph.getX(), graph.getBottom());

        for (size_t i = 0; i < levels.size(); ++i)
            path.lineTo (frequencyToX (centresHz[i], graph), levelToY (levels[i], graph));

        path.lineTo (graph.getRight(), graph.getBottom());
        path.closeSubPath();
        return path;
    }

    juce::String frequencyText (float frequencyHz)
    {
        // The unit is chosen before rounding: 1234 Hz reads "1.23 kHz", while 999.6 Hz still reads
        // "1000 Hz". The note name is added only when the frequency maps to a note.
        auto text = frequencyHz >= 1000.0f ? juce::String (frequencyHz / 1000.0f, 2) + " kHz"
                                           : juce::String (juce::roundToInt (frequencyHz)) + " Hz";

        if (const auto note = noteFromFrequency (frequencyHz).note; note >= 0)
            text << "  " << noteName (note);

        return text;
    }
}

SpectrumPanel::SpectrumPanel (UIContext& contextToUse, CindralProcessor& processorToUse, VisualState& visualStateToUse)
    : AnimatedComponent (contextToUse.animations),
      context (contextToUse),
      visualState (visualStateToUse),
      inputAnalyser (processorToUse.getInputAnalyser()),
      keyReadout (contextToUse),
      detector (processorToUse)
{
    // Jumping sets the start values without a glide. The band centres are taken here as well, so
    // that the first paint already has frequencies to place the bands at.
    shownFreq.jumpTo (1000.0f);
    shownBoostDb.jumpTo (0.0f);
    takeBandCentres();

    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setTooltip ("Drag the peak to set the boost frequency. The two brackets set the range the note readout listens to.");

    // The drawn peak follows the knob at once, also while no audio flows; the next processed
    // block overwrites the value with the engine's own.
    freqAttachment = attachToParameter (findParameter (context, param::freq), [this] (float hz)
    {
        // Relaxed order is enough, since the value stands alone and no other data is published
        // with it.
        visualState.freqHz.store (hz, std::memory_order_relaxed);
    });
}

SpectrumPanel::~SpectrumPanel()
{
    // Closed in the middle of a drag: the host must not keep the parameter touched.
    if (auto* parameter = draggedParameter())
        parameter->endChangeGesture();
}

void SpectrumPanel::setSimpleLayout (bool on)
{
    if (simpleLayout == on)
        return;

    // The graph and its labels both move, so the whole component is repainted and not just the
    // graph.
    simpleLayout = on;
    repaint();
}

juce::Rectangle<float> SpectrumPanel::graphArea() const noexcept
{
    if (! simpleLayout)
        return kGraph;

    const auto bounds = getLocalBounds().toFloat();
    // The simple graph fills the panel except for the label strip: at a height of 200 it gets 186.
    // The jmin keeps a panel lower than the strip from giving a negative height; the graph is then
    // empty and paint() draws nothing.
    return bounds.withTrimmedBottom (juce::jmin (bounds.getHeight(), kSimpleLabelStrip));
}

juce::Rectangle<float> SpectrumPanel::labelStrip() const noexcept
{
    if (! simpleLayout)
        return kLabelStrip;

    const auto graph = graphArea();
    return graph.withY (graph.getBottom()).withHeight ((float) getHeight() - graph.getHeight());
}

//==============================================================================
bool SpectrumPanel::animate (double elapsedSeconds)
{
    // The detection is copied only when the detector reports something new on this tick.
    auto changed = detector.advance (elapsedSeconds) && takeDetection();

    const auto settle = tokens().motion.settle;
    // Taken before the values move, so that the repaint below can also clear the place the handle
    // leaves.
    const auto handleBefore = handleArea();
    shownFreq.animateTo (visualState.freqHz.load (std::memory_order_relaxed), settle, easeOutQuart);
    shownBoostDb.animateTo (visualState.boostDb.load (std::memory_order_relaxed), settle, easeOutQuart);
    // A single | and not ||: both animations must advance on each tick, even when the first has
    // already reported a move.
    const auto handleMoved = shownFreq.advance (elapsedSeconds) | shownBoostDb.advance (elapsedSeconds);

    // The handle's glow reaches over the graph's edges, where nothing else moves.
    if (handleMoved)
        repaint (handleBefore.getUnion (handleArea()).getSmallestIntegerContainer());
    changed |= handleMoved;

    // The knobs move the range and the band's width without a tick of their own here.
    const PaintedSettings settings { context.plainValue (param::keyLow), context.plainValue (param::keyHigh), context.plainValue (param::resonance) };
    changed |= settings != paintedSettings;
    paintedSettings = settings;

    return changed;
}

bool SpectrumPanel::takeDetection()
{
    const auto& readout = detector.getReadout();
    keyReadout.setState (readout.text, readout.hasNote, readout.accuracy, readout.cents, readout.frequencyHz);

    // Silence settles into bands and peaks that no longer change: then nothing is repainted.
    auto changed = detector.getPeakCount() != peakCount || ! samePeaks (peaks, detector.getPeaks(), peakCount);
    // From here on painting uses these copies, so the labels change only on a tick and not between
    // two paints.
    peaks = detector.getPeaks();
    peakCount = detector.getPeakCount();

    if (bandsMoved (inputBands, detector.getInputBands()) || bandsMoved (outputBands, detector.getOutputBands()))
    {
        // Both sets are taken when either has moved, so the two curves always come from the same
        // detector state.
        inputBands = detector.getInputBands();
        outputBands = detector.getOutputBands();
        takeBandCentres();
        changed = true;
    }

    return changed;
}

// They change only when the host prepares another sample rate.
void SpectrumPanel::takeBandCentres()
{
    for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
        bandCentresHz[(size_t) band] = inputAnalyser.bandCentreHz (band);
}

juce::Rectangle<int> SpectrumPanel::getRepaintArea()
{
    // The curves, labels and bands stay inside the graph and the brackets' ends a pixel beyond;
    // animate repaints what the handle covers outside it.
    return graphArea().expanded (0.0f, kBracketEndOverhang).getSmallestIntegerContainer();
}

// Hovering, pressing and letting go light the handle up or down, and its glow reaches over
// the graph's edges.
void SpectrumPanel::repaintGraphAndHandle()
{
    repaint (getRepaintArea());
    repaint (handleArea().getSmallestIntegerContainer());
}

juce::Point<float> SpectrumPanel::handlePosition() const noexcept
{
    const auto graph = graphArea();
    // The handle has a scale of its own, apart from the grid's decibels. 0 dB puts it at 15% of
    // the height and 18 dB at 90%, so it stays clear of both edges; 9 dB gives 0.5 * 0.75 + 0.15 =
    // 0.525, in the full layout 36.75 pixels above the bottom.
    const auto height = juce::jlimit (0.0f, 1.0f, shownBoostDb.current / kMaximumBoostDb) * 0.75f + 0.15f;
    return { xOf (shownFreq.current), graph.getBottom() - height * graph.getHeight() };
}

juce::Rectangle<float> SpectrumPanel::handleArea() const noexcept
{
    // The 36 pixel glow plus one pixel on each side, a margin for soft edges at fractional
    // positions.
    return juce::Rectangle<float> ((float) kGlowSize, (float) kGlowSize).withCentre (handlePosition()).expanded (1.0f);
}

//==============================================================================
void SpectrumPanel::paint (juce::Graphics& g)
{
    const auto graph = graphArea();
    if (graph.isEmpty())
        return;

    paintBackdropLayersUnlessBelow (g);

    juce::Graphics::ScopedSaveState clipped (g);
    // Wider than the graph at the top and bottom only, for the glow and the brackets' ends. At the
    // sides the drawing stops at the graph.
    g.reduceClipRegion (graph.expanded (0.0f, kClipOverhang).getSmallestIntegerContainer());

    // Over the grid: both are steel, so the order does not change the blend.
    paintNoteRange (g);
    paintSpectra (g);
    paintBoostBand (g);
    paintPeakHandle (g);
    paintFrequencyReadout (g);
    paintPeakLabels (g);
}

// Holds what depends only on the size, the layout and the design tokens. Anything that follows the
// audio, the mouse or a parameter belongs in paint() instead.
void SpectrumPanel::paintBackdropLayers (juce::Graphics& g) const
{
    const auto graph = graphArea();
    if (graph.isEmpty())
        return;

    paintTopLines (g);
    drawWell (g, graph.expanded (kWellMargin), kWellCorner);

    // The labels sit beside and under the graph, outside the clip that keeps the grid in.
    paintGridLabels (g);

    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (graph.getSmallestIntegerContainer());
    paintGrid (g);
}

void SpectrumPanel::paintTopLines (juce::Graphics& g) const
{
    const auto width = (float) getWidth();
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (0.0f, 0.0f, width, 1.0f);
    g.setColour (tokens().colours.edgeTop.withAlpha (0.1f));
    g.fillRect (0.0f, 1.0f, width, 1.0f);
}

void SpectrumPanel::paintGridLabels (juce::Graphics& g) const
{
    const auto graph = graphArea();
    const auto strip = labelStrip();
    const auto& colours = tokens().colours;

    g.setColour (colours.textTertiary.withAlpha (0.85f));
    for (size_t i = 0; i < kFrequencyGrid.size(); ++i)
    {
        const auto x = spectrum::frequencyToX (kFrequencyGrid[i].frequencyHz, graph);
        const auto isFirst = i == 0;
        const auto isLast = i == kFrequencyGrid.size() - 1;

        // The end labels lean inwards so that they stay under the graph.
        const auto left = isFirst ? x : isLast ? x - kGridLabelWidth : x - kGridLabelWidth * 0.5f;
        const auto justification = isFirst ? juce::Justification::centredLeft
                                 : isLast  ? juce::Justification::centredRight
                                           : juce::Justification::centred;
        drawLabel (g, kFrequencyGrid[i].label, { left, strip.getY(), kGridLabelWidth, strip.getHeight() },
                   TypeStyle::Micro, justification);
    }

    // The simple layout's graph fills its panel: its scale sits just inside the graph, under
    // each line, where the full layout's sits in the margin beside it.
    g.setColour (colours.textTertiary.withAlpha (0.75f));
    for (const auto& line : kLevelGrid)
    {
        const auto y = decibelsToY (line.decibels, graph);
        if (simpleLayout)
            drawLabel (g, line.label, { graph.getX() + kInsideLevelLabelInset, y + 1.0f, kLevelLabelWidth, kLevelLabelHeight },
                       TypeStyle::Micro, juce::Justification::centredLeft);
        else
            drawLabel (g, line.label, { kLevelLabelLeft, y - kLevelLabelHeight * 0.5f, kLevelLabelWidth, kLevelLabelHeight },
                       TypeStyle::Micro, juce::Justification::centredRight);
    }
}

void SpectrumPanel::paintNoteRange (juce::Graphics& g) const
{
    const auto graph = graphArea();
    const auto lowX = xOf (context.plainValue (param::keyLow));
    const auto highX = xOf (context.plainValue (param::keyHigh));
    // Automation can put the low end above the high end, so the band is drawn between whichever is
    // further left and the other. It stays at least one pixel wide when both meet.
    const auto left = juce::jmin (lowX, highX);

    g.setColour (tokens().colours.steel.withAlpha (0.1f));
    g.fillRect (left, graph.getY(), juce::jmax (1.0f, std::abs (highX - lowX)), graph.getHeight());

    // The drag is tested as well, because the hover state is not updated while the button is held
    // and the mouse may have left the bracket by then.
    paintBracket (g, param::keyLow, hoverTarget == lowBracket || dragTarget == lowBracket);
    paintBracket (g, param::keyHigh, hoverTarget == highBracket || dragTarget == highBracket);
}

void SpectrumPanel::paintBracket (juce::Graphics& g, int parameterIndex, bool active) const
{
    const auto graph = graphArea();
    const auto x = xOf (context.plainValue (parameterIndex));
    const auto width = active ? 2.0f : 1.0f;
    const auto& colours = tokens().colours;

    g.setColour (active ? colours.ember400.withAlpha (0.92f) : colours.steel.withAlpha (0.62f));
    g.fillRect (x - width * 0.5f, graph.getY(), width, graph.getHeight());
    // The end caps straddle the graph's top and bottom edges by one pixel, which is the overhang
    // that getRepaintArea() allows for.
    g.fillRect (x - 4.0f, graph.getY() - 1.0f, 8.0f, 2.0f);
    g.fillRect (x - 4.0f, graph.getBottom() - 1.0f, 8.0f, 2.0f);
}

void SpectrumPanel::paintGrid (juce::Graphics& g) const
{
    const auto graph = graphArea();
    const auto steel = tokens().colours.steel;

    g.setColour (steel.withAlpha (0.2f));
    for (const auto& line : kFrequencyGrid)
        g.fillRect (spectrum::frequencyToX (line.frequencyHz, graph) - 0.5f, graph.getY(), 1.0f, graph.getHeight());

    for (const auto& line : kLevelGrid)
    {
        g.setColour (steel.withAlpha (line.alpha));
        g.fillRect (graph.getX(), decibelsToY (line.decibels, graph) - 0.5f, graph.getWidth(), 1.0f);
    }
}

void SpectrumPanel::paintSpectra (juce::Graphics& g) const
{
    const auto graph = graphArea();
    const auto steel = tokens().colours.steel;

    g.setColour (steel.withAlpha (0.3f));
    // The input is a thin outline drawn first, so the filled output lies over it.
    g.strokePath (spectrum::spectrumPath (inputBands, bandCentresHz, graph), juce::PathStrokeType (1.0f));

    const auto output = spectrum::spectrumPath (outputBands, bandCentresHz, graph);
    g.setColour (steel.withAlpha (0.25f));
    g.fillPath (output);
    g.setColour (steel.withAlpha (0.7f));
    g.strokePath (output, juce::PathStrokeType (1.2f));
}

void SpectrumPanel::paintBoostBand (juce::Graphics& g) const
{
    const auto graph = graphArea();
    const auto frequency = shownFreq.current;
    // The band narrows as the resonance rises. At 1000 Hz a resonance of 1 gives half an octave
    // each way, 707 to 1414 Hz, and a resonance of 2 a quarter, about 841 to 1189 Hz.
    const auto halfWidthOctaves = 1.0f / (2.0f * juce::jmax (context.plainValue (param::resonance), kMinimumResonance));
    const auto centreX = xOf (frequency);
    const auto leftX = xOf (frequency * std::exp2 (-halfWidthOctaves));
    const auto rightX = juce::jmax (xOf (frequency * std::exp2 (halfWidthOctaves)), leftX + 2.0f);
    const auto ember = tokens().colours.ember500;

    // Each half has its own gradient, since the colour fades from the centre outwards in both
    // directions. Near the ends of the scale xOf() holds the edges at the graph's border.
    g.setGradientFill ({ ember.withAlpha (0.28f), centreX, 0.0f, ember.withAlpha (0.0f), rightX, 0.0f, false });
    g.fillRect (centreX, graph.getY(), rightX - centreX, graph.getHeight());

    g.setGradientFill ({ ember.withAlpha (0.28f), centreX, 0.0f, ember.withAlpha (0.0f), leftX, 0.0f, false });
    g.fillRect (leftX, graph.getY(), centreX - leftX, graph.getHeight());
}

void SpectrumPanel::paintPeakHandle (juce::Graphics& g) const
{
    const auto graph = graphArea();
    const auto& colours = tokens().colours;
    const auto active = hoverPeak || dragTarget == peak;
    const auto centreX = xOf (shownFreq.current);
    const auto barWidth = active ? 2.0f : 1.0f;

    // The line starts under the frequency readout at the graph's top, never through its text.
    const auto top = graph.getY() + kReadoutHeight + kReadoutGap;
    g.setColour (colours.ember400.withAlpha (active ? 0.95f : 0.7f));
    g.fillRect (centreX - barWidth * 0.5f, top, barWidth, graph.getBottom() - top);

    const auto handle = handlePosition();

    const auto glow = ResourceCache::getInstance().getGlowImage (kGlowSize, colours.ember400.withAlpha (active ? 0.72f : 0.5f));
    // JUCE draws images with the opacity of the current colour. Without this the glow would also
    // be dimmed by the alpha set for the line above.
    g.setOpacity (1.0f);
    g.drawImage (glow, juce::Rectangle<float> ((float) kGlowSize, (float) kGlowSize).withCentre (handle));

    const auto dot = active ? 11.0f : 8.0f;
    g.setColour (colours.ember300);
    g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (handle));

    if (active)
    {
        g.setColour (colours.textPrimary.withAlpha (0.85f));
        g.drawEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (handle), 1.0f);
    }
}

void SpectrumPanel::paintFrequencyReadout (juce::Graphics& g) const
{
    const auto graph = graphArea();
    // Both the box and the text use the gliding value, so the number counts along while the handle
    // moves to a new frequency.
    const auto left = keptInside (xOf (shownFreq.current) - kReadoutWidth * 0.5f, kReadoutWidth, graph);

    g.setColour (tokens().colours.textPrimary);
    drawLabel (g, spectrum::frequencyText (shownFreq.current), { left, graph.getY(), kReadoutWidth, kReadoutHeight },
               TypeStyle::Value, juce::Justification::centred);
}

void SpectrumPanel::paintPeakLabels (juce::Graphics& g) const
{
    const auto& colours = tokens().colours;

    for (const auto& label : peakLabels())
    {
        g.setColour (label.strongest ? colours.ember400 : colours.textTertiary);
        drawLabel (g, label.name, label.box, TypeStyle::Micro, juce::Justification::centred);
    }
}

std::vector<SpectrumPanel::PeakLabel> SpectrumPanel::peakLabels() const
{
    const auto graph = graphArea();
    // Minus infinity lets the first label through wherever it lies.
    auto previousRight = -std::numeric_limits<float>::infinity();
    std::vector<PeakLabel> labels;

    // Only the first three peaks are looked at. One that is skipped is not replaced by a later
    // one, so fewer than three labels may appear.
    for (int i = 0; i < juce::jmin (peakCount, kMaxPeakLabels); ++i)
    {
        const auto& labelled = peaks[(size_t) i];
        const auto x = xOf (labelled.frequencyHz);
        if (labelled.note < 0 || x < graph.getX() || x > graph.getRight())
            continue;

        const auto left = keptInside (x - kPeakLabelWidth * 0.5f, kPeakLabelWidth, graph);
        if (left < previousRight + kPeakLabelGap)
            continue;

        // The next label must start at least 2 pixels after this edge: with a label from 300 to
        // 330 it needs a left edge of 332 or more.
        previousRight = left + kPeakLabelWidth;
        labels.push_back ({ noteName (labelled.note),
                            { left, graph.getBottom() - 1.0f - kPeakLabelHeight, kPeakLabelWidth, kPeakLabelHeight },
                            i == 0 });
    }

    return labels;
}

//==============================================================================
juce::Rectangle<float> SpectrumPanel::bracketBox (int parameterIndex) const noexcept
{
    const auto graph = graphArea();
    // Reaches 22 pixels to either side of the line, so the thin bracket is easy to grab. At the
    // ends of the scale the box extends past the graph.
    return { xOf (context.plainValue (parameterIndex)) - kBracketHitWidth * 0.5f, graph.getY(), kBracketHitWidth, graph.getHeight() };
}

int SpectrumPanel::bracketAt (juce::Point<float> position) const noexcept
{
    const auto inLow = bracketBox (param::keyLow).contains (position);
    const auto inHigh = bracketBox (param::keyHigh).contains (position);

    // The boxes overlap whenever the brackets are less than 44 pixels apart, and at the smallest
    // distance, a whole tone, that is only about 10 pixels in the full layout. The nearer line
    // wins: with lines at 100 and 120 a press at 112 takes the high one. A tie goes to the low
    // one.
    if (inLow && inHigh)
    {
        const auto toLow = std::abs (position.x - xOf (context.plainValue (param::keyLow)));
        const auto toHigh = std::abs (position.x - xOf (context.plainValue (param::keyHigh)));
        return toLow <= toHigh ? lowBracket : highBracket;
    }

    return inLow ? lowBracket : inHigh ? highBracket : none;
}

bool SpectrumPanel::peakAt (juce::Point<float> position) const noexcept
{
    // Brackets go first where both are in reach. Only the horizontal distance counts, so the peak
    // can be grabbed anywhere along its line and not just at the dot.
    return bracketAt (position) == none && std::abs (position.x - xOf (shownFreq.current)) <= kPeakHitDistance;
}

void SpectrumPanel::updateHover (juce::Point<float> position)
{
    const auto bracket = bracketAt (position);
    const auto overPeak = bracket == none && peakAt (position);

    // Without this each mouse move inside the same target would repaint the graph.
    if (bracket == hoverTarget && overPeak == hoverPeak)
        return;

    hoverTarget = bracket;
    hoverPeak = overPeak;
    repaintGraphAndHandle();
}

void SpectrumPanel::mouseMove (const juce::MouseEvent& e)
{
    updateHover (e.position);
}

void SpectrumPanel::mouseExit (const juce::MouseEvent&)
{
    hoverTarget = none;
    hoverPeak = false;
    repaintGraphAndHandle();
}

void SpectrumPanel::mouseDown (const juce::MouseEvent& e)
{
    const auto bracket = bracketAt (e.position);
    const auto overPeak = peakAt (e.position);
    dragTarget = bracket != none ? bracket : peak;

    auto* parameter = draggedParameter();
    if (parameter == nullptr)
    {
        // With the target cleared, the following drag and release find no parameter and do
        // nothing.
        dragTarget = none;
        return;
    }

    // The transaction and the gesture open before any value changes, so that the whole drag is one
    // undo step and the host sees it as one touch.
    context.beginUndoTransaction (parameterIndexFor (dragTarget));
    parameter->beginChangeGesture();
    valueAtPress = parameter->convertFrom0to1 (parameter->getValue());

    if (bracket != none || overPeak)
    {
        // Keeps the frequency under the mouse as the reference, so a peak or bracket grabbed
        // slightly off its line does not jump to the mouse.
        freqAtPress = spectrum::xToFrequency (e.position.x, graphArea());
    }
    else
    {
        // A press on empty graph puts the peak under the mouse at once.
        freqAtPress = valueAtPress;
        dragTo (e.position);
    }

    repaintGraphAndHandle();
}

void SpectrumPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTarget != none)
        dragTo (e.position);
}

void SpectrumPanel::dragTo (juce::Point<float> position)
{
    auto* parameter = draggedParameter();
    if (parameter == nullptr)
        return;

    // The value moves by the same ratio as the frequency under the mouse.
    auto value = spectrum::xToFrequency (position.x, graphArea()) / juce::jmax (freqAtPress, 1.0f) * valueAtPress;

    // The brackets stay a whole tone apart, so the range never closes.
    if (dragTarget == lowBracket)
        value = juce::jmin (value, context.plainValue (param::keyHigh) / kWholeTone);
    else if (dragTarget == highBracket)
        value = juce::jmax (value, context.plainValue (param::keyLow) * kWholeTone);

    // Snapping comes last, as the mouse may be outside the graph and the value beyond the
    // parameter's range.
    value = parameter->getNormalisableRange().snapToLegalValue (value);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    repaintGraphAndHandle();
}

void SpectrumPanel::mouseUp (const juce::MouseEvent& e)
{
    // The gesture must end before dragTarget is cleared, because draggedParameter() finds the
    // parameter through it.
    if (auto* parameter = draggedParameter())
        parameter->endChangeGesture();

    dragTarget = none;
    updateHover (e.position);
    // Needed even though updateHover() repaints: it returns early when the hover is unchanged, and
    // the highlight of the finished drag would stay.
    repaintGraphAndHandle();
}

void SpectrumPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The second press of the double-click has begun a drag: it ends here, before the reset.
    if (auto* parameter = draggedParameter())
        parameter->endChangeGesture();

    // The release that follows the double-click finds no target, so it does not end the gesture a
    // second time.
    dragTarget = none;

    const auto parameterIndex = parameterIndexFor (bracketAt (e.position));
    auto* parameter = findParameter (context, parameterIndex);
    if (parameter == nullptr)
        return;

    context.beginUndoTransaction (parameterIndex);
    parameter->beginChangeGesture();
    // The default is already normalised to 0 to 1, so it needs no conversion, unlike the value in
    // dragTo().
    parameter->setValueNotifyingHost (parameter->getDefaultValue());
    parameter->endChangeGesture();
    repaintGraphAndHandle();
}

bool SpectrumPanel::hitTest (int x, int y)
{
    const juce::Point<float> position { (float) x, (float) y };

    for (auto* child : getChildren())
        if (child->isVisible() && child->getBounds().contains (x, y))
            return true;

    // The bracket boxes are tested apart from the graph because they can lie partly outside it: at
    // 20 Hz in the full layout the box starts at x 22, the well at 42. Presses elsewhere go to
    // whatever is behind the panel.
    return bracketBox (param::keyLow).contains (position) || bracketBox (param::keyHigh).contains (position)
           || graphArea().expanded (kWellMargin).contains (position);
}

juce::RangedAudioParameter* SpectrumPanel::draggedParameter() const
{
    // Null means that no drag is running or that the parameter does not exist. The callers that
    // end a gesture depend on this to leave parameters alone that were never touched.
    return dragTarget != none ? findParameter (context, parameterIndexFor (dragTarget)) : nullptr;
}

float SpectrumPanel::xOf (float frequencyHz) const noexcept
{
    return spectrum::frequencyToX (frequencyHz, graphArea());
}

} // namespace cindral::ui
