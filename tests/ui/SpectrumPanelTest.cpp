/*
 * Tests a spectrum graph panel and its note readout over a real processor. The usual path sends
 * sine tones through processBlock, lets panel.animate take the analysis in, and then reads labels,
 * parameters, undo steps or rendered pixels. Pointer input runs the other way: a press or drag at
 * a frequency on the graph has to reach a parameter as a host gesture and an undo step. The clock
 * moves only when a test ticks it or settles the animations, so audio has to be played before the
 * ticks that should see it.
 */
#include "engine/NoteHelpers.h"
#include "support/ReferenceImage.h"
#include "support/SoftwarePeer.h"
#include "support/TestSignals.h"
#include "ui/PanelRender.h"
#include "ui/UiTestSupport.h"
#include "ui/design/DesignTokens.h"
#include "ui/editor/EditorLayout.h"
#include "ui/panels/SpectrumPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <iterator>
#include <vector>

namespace cindral::ui
{
namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr double kTick = 1.0 / 30.0;

// One sine of a test signal. Several are summed sample by sample, so their amplitudes add: 0.5,
// 0.3 and 0.2 together can reach 1.0.
struct Tone
{
    double frequencyHz;
    float amplitude;
};

/** Records what a host sees of one parameter: b(egin), v(alue), e(nd). */
struct HostEvents : juce::AudioProcessorParameter::Listener
{
    // Value and gesture callbacks append to one string, which keeps their order as well as their
    // number: a drag with two values reads "bvve".
    void parameterValueChanged (int, float) override          { events += "v"; }
    void parameterGestureChanged (int, bool starting) override { events += starting ? "b" : "e"; }

    juce::String events;
};

/** A panel and its readout at their sizes in the editor, over a processor that is fed real
    audio, with the clock advanced by hand. */
class SpectrumPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.processor.prepareToPlay (kSampleRate, kBlockSize);
        panel.setBounds (layout::spectrumPanel.withZeroOrigin());
        readout().setBounds (layout::keyReadout.withZeroOrigin());
    }

    KeyReadout& readout() { return panel.getKeyReadout(); }

    /** Plays the tones (none for silence) through the processor in host-sized blocks. */
    void play (const std::vector<Tone>& tones, double seconds)
    {
        // Refilled from scratch for each block, because processBlock works in place and leaves its
        // output here.
        juce::AudioBuffer<float> buffer (2, kBlockSize);
        juce::MidiBuffer midi;

        // Whole blocks are sent until the time is covered, so the length is rounded up: 0.2 s is
        // 9600 samples, which takes 19 blocks or 9728 samples.
        for (int done = 0; done < (int) (seconds * kSampleRate); done += kBlockSize)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                auto sample = 0.0;
                for (const auto& tone : tones)
                    sample += tone.amplitude * std::sin (juce::MathConstants<double>::twoPi * tone.frequencyHz * (double) (samplesPlayed + i) / kSampleRate);

                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, (float) sample);
            }

            // The count runs on across blocks and calls, so a sine continues at the phase where it
            // stopped. Starting from zero again would put jumps into the tone and spread its
            // energy over the spectrum.
            samplesPlayed += kBlockSize;
            harness.processor.processBlock (buffer, midi);
        }
    }

    /** Enough audio for a full analysis, then enough ticks to take all of it in. */
    void listen (const std::vector<Tone>& tones)
    {
        play (tones, 0.2);
        for (int tick = 0; tick < 3; ++tick)
            panel.animate (kTick);
    }

    float x (float frequencyHz) const { return spectrum::frequencyToX (frequencyHz, panel.graphArea()); }
    // The pointer stays at half the graph's height, so frequency is the one thing a test varies.
    // In the normal layout that is y = 28 + 70 / 2 = 63.
    juce::Point<float> inGraph (float frequencyHz) const { return { x (frequencyHz), panel.graphArea().getCentreY() }; }

    // Begins a clean undo history. copyState first writes waiting parameter changes into the value
    // tree; without it, values a test has just set could arrive after the clear and count as a
    // step.
    void startUndoHistory()
    {
        harness.processor.getParameters().copyState();
        undo().clearUndoHistory();
    }

    juce::UndoManager& undo() { return harness.processor.getUndoManager(); }

    juce::Image render (juce::Component& component, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                           juce::roundToInt ((float) component.getHeight() * scale), true);
        juce::Graphics g (image);
        // Filled before the scale is applied, so the colour covers the whole image and see-through
        // parts of the component blend with it instead of with empty pixels.
        g.fillAll (tokens().colours.canvasRaised);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        return image;
    }

    // The order of these members matters: the panel is built from the harness and the pointer from
    // the panel, and destruction runs in reverse.
    test::EditorHarness harness;
    SpectrumPanel panel { harness.context, harness.processor, harness.processor.getVisualState() };
    test::Pointer pointer { panel };
    juce::int64 samplesPlayed = 0;
};

/** The brightest red in an area: the ember label text is far redder than anything else there. */
int reddest (const juce::Image& image, juce::Rectangle<int> area)
{
    int red = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            red = juce::jmax (red, (int) image.getPixelAt (x, y).getRed());
    return red;
}

// Returns the worst difference of a single colour channel, leaving alpha out: pixels (10, 20, 30)
// and (12, 20, 25) give 5. The loops follow the first image's size, so both images need the same
// size.
int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
            largest = juce::jmax (largest, std::abs ((int) pa.getRed() - (int) pb.getRed()),
                                  std::abs ((int) pa.getGreen() - (int) pb.getGreen()),
                                  std::abs ((int) pa.getBlue() - (int) pb.getBlue()));
        }
    return largest;
}

// The graph spans x 44 to 634 and y 28 to 98. That gives the expected ends: 20 Hz at the left
// edge, 20 kHz at 44 + 590, level 0 at 28 + 70.
TEST (SpectrumGeometry, MapsTwentyHertzToTwentyKilohertzAcrossTheGraph)
{
    const juce::Rectangle<float> graph { 44.0f, 28.0f, 590.0f, 70.0f };

    EXPECT_FLOAT_EQ (spectrum::frequencyToX (20.0f, graph), 44.0f);
    EXPECT_FLOAT_EQ (spectrum::frequencyToX (20000.0f, graph), 634.0f);
    EXPECT_FLOAT_EQ (spectrum::frequencyToX (5.0f, graph), 44.0f) << "clamped at 20 Hz";
    EXPECT_NEAR (spectrum::xToFrequency (spectrum::frequencyToX (500.0f, graph), graph), 500.0f, 0.01f);
    // An empty graph has no width to divide by; the answer is then the lowest frequency.
    EXPECT_FLOAT_EQ (spectrum::xToFrequency (100.0f, {}), 20.0f);
    EXPECT_FLOAT_EQ (spectrum::levelToY (0.0f, graph), 98.0f);
    EXPECT_FLOAT_EQ (spectrum::levelToY (2.0f, graph), 28.0f);
}

// The cases sit on both sides of the change of unit: 999.4 is shown in whole hertz, 1000 in
// kilohertz with two decimals. The note is the nearest one, so 1200 Hz reads D6, whose pitch is
// about 1174.7 Hz. At 12 Hz no note is given.
TEST (SpectrumGeometry, FrequencyReadoutNamesTheNote)
{
    const struct { float hz; const char* text; } cases[] {
        { 1000.0f, "1.00 kHz  B5" },
        { 999.4f, "999 Hz  B5" },
        { 1200.0f, "1.20 kHz  D6" },
        { 440.0f, "440 Hz  A4" },
        { 12.0f, "12 Hz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (spectrum::frequencyText (c.hz), c.text) << c.hz;
}

// Feeds the analyser directly and follows a tone to the curve: the loudest band must be the
// curve's highest point, with its centre within 6 pixels of the tone. Some tolerance is needed
// because one centre stands for a whole band.
TEST_F (SpectrumPanelTest, ATonesBandIsDrawnAtTheTonesFrequency)
{
    for (const auto hz : { 440.0, 1000.0, 5000.0 })
    {
        SCOPED_TRACE (hz);
        auto& analyser = harness.processor.getInputAnalyser();
        // The analyser is shared by the three frequencies, and remains of the previous tone could
        // win the search for the loudest band.
        analyser.clear();
        const auto sine = cindral::test::makeSine (hz, kSampleRate, SpectrumAnalyser::kRingSize - SpectrumAnalyser::kFrameSize);
        const float* channels[] { sine.data() };
        analyser.push (channels, 1, (int) sine.size());
        analyser.pull();

        SpectrumAnalyser::Bands levels {}, centres {};
        analyser.copyBands (levels);
        for (int band = 0; band < SpectrumAnalyser::kNumBands; ++band)
            centres[(size_t) band] = analyser.bandCentreHz (band);

        const auto graph = panel.graphArea();
        // y grows downwards, so the top of the path's bounds is its loudest point.
        const auto top = spectrum::spectrumPath (levels, centres, graph).getBounds().getY();
        const auto loudest = (size_t) std::distance (levels.begin(), std::max_element (levels.begin(), levels.end()));
        EXPECT_FLOAT_EQ (spectrum::levelToY (levels[loudest], graph), top);
        EXPECT_NEAR (spectrum::frequencyToX (centres[loudest], graph), x ((float) hz), 6.0f)
            << "the peak of the curve sits over the tone on the frequency grid";
    }
}

// One tone is traced to the readout, the strongest label and the pixels. The expected description
// takes its cents from the readout, since the measured pitch may be up to 2 Hz off.
TEST_F (SpectrumPanelTest, ToneShowsItsNoteOnTheReadoutAndAsTheStrongestLabel)
{
    listen ({ { 440.0, 0.5f } });

    EXPECT_EQ (readout().getNoteText(), "A4");
    EXPECT_TRUE (readout().hasDetectedNote());
    EXPECT_NEAR (readout().getNoteHz(), 440.0f, 2.0f);
    EXPECT_EQ (readout().describe(), "Strongest resonance A4, " + juce::String (readout().getCents()) + " cents");

    const auto labels = panel.peakLabels();
    ASSERT_FALSE (labels.empty());
    EXPECT_EQ (labels.front().name, "A4");
    EXPECT_TRUE (labels.front().strongest);

    const auto image = render (panel, 2.0f);
    // Label boxes are in panel units, so the box is doubled to match the 2x image and widened to
    // whole pixels.
    const auto labelPixels = (labels.front().box * 2.0f).getSmallestIntegerContainer();
    EXPECT_GT (reddest (image, labelPixels), 200) << "the strongest label is drawn in ember";

    EXPECT_TRUE (cindral::test::matchesReferenceImage (image, "spectrum-tone-2x"));
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (readout(), 2.0f), "key-readout-a4-2x"));
}

// The repaint is checked from both sides. It must contain the pixels that changed, and it must be
// lower than two thirds of the readout, which is what comparing 3 times its height with 2 times
// the readout's height means.
TEST_F (SpectrumPanelTest, ANewNoteOrCentsFigureRepaintsOnlyTheReadoutsValueRow)
{
    for (const auto scale : { 1.0f, 2.0f })
    {
        // Restores the starting state for the second scale, as the first pass leaves A#4 showing.
        readout().setState ("A4", true, 0.8f, 3, 440.0f);
        const auto before = render (readout(), scale);

        auto* recorder = new test::RepaintRecorder (readout());
        readout().setState ("A#4", true, 0.2f, -47, 452.0f);
        // Copied out before stop, after which this recorder is not used again.
        const auto areas = recorder->areas;
        test::RepaintRecorder::stop (readout());

        ASSERT_EQ (areas.size(), 1u);
        EXPECT_LT (areas.front().getHeight() * 3, readout().getHeight() * 2) << areas.front().toString();
        const auto changed = test::changedPixels (before, render (readout(), scale), areas.front(), scale);
        EXPECT_GT (changed.inside, 20) << "scale " << scale;
        EXPECT_EQ (changed.outside, 0) << "scale " << scale;
    }

    // Losing the note takes the hover outline with it: the whole readout.
    auto* recorder = new test::RepaintRecorder (readout());
    readout().setState ("--", false, 0.0f, 0, 0.0f);
    EXPECT_EQ (recorder->areas, std::vector<juce::Rectangle<int>> { readout().getLocalBounds() });
    test::RepaintRecorder::stop (readout());
}

// Click and Return go through the same checks. The tone lies 5 Hz, about 20 cents, above A4. That
// is more than the 2 Hz tolerance, so tuning to the note's pitch would fail.
TEST_F (SpectrumPanelTest, ClickOrReturnOnTheReadoutPutsFreqOnTheResonanceAsOneUndoStep)
{
    for (const auto useReturn : { false, true })
    {
        SCOPED_TRACE (useReturn ? "Return" : "click");
        harness.setPlain (param::freq, 1000.0f);
        listen ({ { 445.0, 0.5f } });
        startUndoHistory();

        if (useReturn)
        {
            EXPECT_TRUE (test::pressKey (readout(), juce::KeyPress::returnKey));
        }
        else
        {
            test::Pointer readoutPointer { readout() };
            readoutPointer.click ({ 100.0f, 20.0f });
        }

        // Writes the tuned value into the value tree, where the undo manager records it, before
        // the history is read and undone.
        harness.processor.getParameters().copyState();
        EXPECT_NEAR (harness.plain (param::freq), readout().getNoteHz(), 0.01f);
        EXPECT_NEAR (harness.plain (param::freq), 445.0f, 2.0f) << "the measured frequency, not A4's 440 Hz";
        EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ({ KeyReadout::kTuneTransactionName }));

        undo().undo();
        EXPECT_NEAR (harness.plain (param::freq), 1000.0f, 0.01f);
    }
}

// A key that is not used has to be reported as false, as this is what lets JUCE offer it to the
// parent components. The frequency still at its default of 1000 Hz shows that the click did
// nothing.
TEST_F (SpectrumPanelTest, WithoutANoteTheReadoutIsNotClickableAndReturnPassesOn)
{
    listen ({});

    EXPECT_EQ (readout().getNoteText(), "--");
    EXPECT_FALSE (readout().hasDetectedNote());
    EXPECT_EQ (readout().describe(), "No resonance detected");
    EXPECT_EQ (readout().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    test::Pointer readoutPointer { readout() };
    readoutPointer.click ({ 100.0f, 20.0f });
    EXPECT_FALSE (test::pressKey (readout(), juce::KeyPress::returnKey));
    EXPECT_FLOAT_EQ (harness.plain (param::freq), 1000.0f);

    listen ({ { 440.0, 0.5f } });
    EXPECT_EQ (readout().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    EXPECT_FALSE (test::pressKey (readout(), juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier))
        << "Return with a modifier is someone else's";
}

// The factor 1.1225 is two semitones, 2 to the power of 2/12. Each drag aims past the other
// bracket and has to stop short of it: the low one at 2000 / 1.1225, about 1781.7 Hz, the high one
// at 100 x 1.1225 = 112.25 Hz.
TEST_F (SpectrumPanelTest, BracketsStayAWholeToneApart)
{
    const struct { const char* name; int dragged; float from; float to; int other; float limitFactor; } cases[] {
        { "low towards high", param::keyLow, 100.0f, 8000.0f, param::keyHigh, 1.0f / 1.1225f },
        { "high towards low", param::keyHigh, 2000.0f, 30.0f, param::keyLow, 1.1225f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        harness.setPlain (param::keyLow, 100.0f);
        harness.setPlain (param::keyHigh, 2000.0f);

        pointer.press (inGraph (c.from));
        // Twenty steps of equal frequency ratio. From 100 to 8000 Hz, step 10 is at 100 x sqrt
        // (80), about 894 Hz, and step 20 at the target itself.
        for (auto step = 1; step <= 20; ++step)
            pointer.drag (inGraph (c.from * std::pow (c.to / c.from, (float) step / 20.0f)));
        pointer.release (inGraph (c.to));

        EXPECT_NEAR (harness.plain (c.dragged), harness.plain (c.other) * c.limitFactor, 0.5f);
    }
}

// What a double-click resets depends on what lies under the pointer. The bracket is moved to 3000
// Hz first, well away from the frequency at 1000 Hz, so the two cannot be confused.
TEST_F (SpectrumPanelTest, ClickOnEmptyGraphSetsFreqAndDoubleClickResetsIt)
{
    pointer.click (inGraph (500.0f));
    EXPECT_NEAR (harness.plain (param::freq), 500.0f, 2.0f);

    pointer.doubleClick (inGraph (500.0f));
    EXPECT_FLOAT_EQ (harness.plain (param::freq), 1000.0f);

    harness.setPlain (param::keyHigh, 3000.0f);
    pointer.doubleClick (inGraph (3000.0f));
    EXPECT_FLOAT_EQ (harness.plain (param::keyHigh), 2000.0f) << "a double-click on a bracket resets the bracket";
}

// The press may land on the peak, a bracket or empty graph; the outcome has the same form: one
// begin, some values, one end, and one undo step under the parameter's name.
TEST_F (SpectrumPanelTest, EachDragIsOneUndoStepAndOneHostGesture)
{
    const struct { const char* name; int index; float pressHz; float releaseHz; const char* undoName; } cases[] {
        { "peak", param::freq, 1000.0f, 1500.0f, "Frequency" },
        { "empty graph", param::freq, 300.0f, 250.0f, "Frequency" },
        { "low bracket", param::keyLow, 100.0f, 150.0f, "Key Low" },
        { "high bracket", param::keyHigh, 2000.0f, 2500.0f, "Key High" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        harness.setPlain (param::freq, 1000.0f);
        harness.setPlain (param::keyLow, 100.0f);
        harness.setPlain (param::keyHigh, 2000.0f);
        // Drawn positions move by animation, so they get time to reach the values just set before
        // the pointer presses there.
        test::settle (harness.animations);
        startUndoHistory();

        // Made anew for each case so the string starts empty. It has to be removed below before it
        // goes out of scope, because the parameter outlives it.
        HostEvents host;
        harness.parameter (c.index).addListener (&host);
        pointer.press (inGraph (c.pressHz));
        pointer.drag (inGraph (std::sqrt (c.pressHz * c.releaseHz)));
        pointer.drag (inGraph (c.releaseHz));
        pointer.release (inGraph (c.releaseHz));
        harness.parameter (c.index).removeListener (&host);
        harness.processor.getParameters().copyState();

        // Accepts one gesture with any number of values. In "bvvve" the first b or e after the
        // opening letter is at index 3 of "vvve", which equals 5 - 2. Two gestures, "bvebve",
        // fail: the first e is at index 1 of "vebve", not at 6 - 2 = 4.
        EXPECT_TRUE (host.events.startsWith ("bv") && host.events.endsWith ("ve")
                     && host.events.substring (1).indexOfAnyOf ("be") == host.events.length() - 2)
            << host.events;
        EXPECT_NEAR (harness.plain (c.index), c.releaseHz, c.releaseHz * 0.01f);
        EXPECT_EQ (undo().getUndoDescriptions(), juce::StringArray ({ c.undoName }));
    }
}

// The second press has already opened a gesture when the double-click arrives, so that one must be
// closed before the reset opens its own.
TEST_F (SpectrumPanelTest, DoubleClickIsOneGestureOfItsOwnEvenInsideAClick)
{
    harness.setPlain (param::freq, 700.0f);
    HostEvents host;
    harness.parameter (param::freq).addListener (&host);

    // The framework's order for a double-click on empty graph.
    pointer.press (inGraph (400.0f));
    pointer.release (inGraph (400.0f));
    pointer.press (inGraph (400.0f));
    pointer.doubleClick (inGraph (400.0f));
    pointer.release (inGraph (400.0f));
    harness.parameter (param::freq).removeListener (&host);

    // Three closed gestures in a row, none inside another: first click, second press, reset. The
    // last release finds nothing left to end.
    EXPECT_EQ (host.events, "bvebvebve");
    EXPECT_FLOAT_EQ (harness.plain (param::freq), 1000.0f);
}

// The frequency stays at its default of 1000 Hz, between the brackets, so at 905 and 1090 Hz peak
// and bracket compete. The bracket must win and the peak must not light up as well.
TEST_F (SpectrumPanelTest, HoverPicksTheNearerBracketThenThePeak)
{
    harness.setPlain (param::keyLow, 900.0f);
    harness.setPlain (param::keyHigh, 1100.0f);

    const struct { float hz; int bracket; bool peak; } cases[] {
        { 905.0f, SpectrumPanel::lowBracket, false },
        { 1090.0f, SpectrumPanel::highBracket, false },
        { 600.0f, SpectrumPanel::none, false },
    };

    for (const auto& c : cases)
    {
        pointer.move (inGraph (c.hz));
        EXPECT_EQ (panel.getHoverTarget(), c.bracket) << c.hz;
        EXPECT_EQ (panel.isPeakHovered(), c.peak) << c.hz;
    }

    harness.setPlain (param::keyLow, 100.0f);
    harness.setPlain (param::keyHigh, 2000.0f);
    pointer.move (inGraph (1050.0f));
    EXPECT_TRUE (panel.isPeakHovered());

    // The graph starts at x 44 and y 28, so y 60 is inside it and (10, 10) is in the margin.
    EXPECT_TRUE (panel.hitTest (juce::roundToInt (x (700.0f)), 60));
    EXPECT_FALSE (panel.hitTest (10, 10)) << "clicks outside the graph fall through";
}

// Labels are given out by strength, and a weaker one that would collide is dropped. On a
// logarithmic axis of 590 pixels over three decades, 1300 Hz lies about 22 pixels from 1000 and
// gets none, while 800 Hz lies about 40 from 500 and does. 640 Hz falls between those two and is
// the weakest.
TEST_F (SpectrumPanelTest, ThreeClosePeaksLabelOnlyWhatFitsStrongestFirst)
{
    const struct { const char* name; std::vector<Tone> tones; std::vector<double> labelledHz; } cases[] {
        { "within 32 pixels", { { 1000.0, 0.5f }, { 1150.0, 0.3f }, { 1300.0, 0.2f } }, { 1000.0 } },
        { "one in between", { { 500.0, 0.5f }, { 800.0, 0.3f }, { 640.0, 0.2f } }, { 500.0, 800.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listen (c.tones);

        const auto labels = panel.peakLabels();
        ASSERT_EQ (labels.size(), c.labelledHz.size());
        for (size_t i = 0; i < labels.size(); ++i)
        {
            EXPECT_EQ (labels[i].name, noteName (noteFromFrequency (c.labelledHz[i]).note));
            EXPECT_EQ (labels[i].strongest, i == 0);
        }
    }

    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (panel, 2.0f), "spectrum-peaks-2x"));
}

// The simple layout's graph fills its panel, so its level scale moves inside the graph, under
// each line, where the normal layout keeps it in the margin.
TEST_F (SpectrumPanelTest, SimpleLayoutFillsThePanelWithItsLevelScaleInside)
{
    // A lambda rather than a stored number, because the graph area changes with the layout further
    // down. 48/72 is two thirds of the level range.
    const auto minusTwelve = [this] { return spectrum::levelToY (48.0f / 72.0f, panel.graphArea()); };
    const auto labelAt = [] (const juce::Image& image, juce::Rectangle<float> area)
    {
        return reddest (image, area.getSmallestIntegerContainer());
    };

    // The strip from x 16 to 40 lies left of the graph, which starts at 44, and its 11 pixels are
    // centred on the line.
    EXPECT_GT (labelAt (render (panel, 1.0f), { 16.0f, minusTwelve() - 5.5f, 24.0f, 11.0f }), 80)
        << "the -12 label beside the graph in the normal layout";

    panel.setSimpleLayout (true);
    panel.setBounds (layout::spectrumPanelSimple.withZeroOrigin());
    EXPECT_EQ (panel.graphArea(), juce::Rectangle<float> (0.0f, 0.0f, 388.0f, 306.0f));

    listen ({ { 220.0, 0.3f }, { 880.0, 0.2f }, { 3000.0, 0.1f } });
    test::settle (harness.animations);
    EXPECT_GT (labelAt (render (panel, 1.0f), { 4.0f, minusTwelve() + 1.0f, 20.0f, 11.0f }), 80)
        << "the -12 label inside the graph, under its line, in the simple layout";
    EXPECT_TRUE (cindral::test::matchesReferenceImage (render (panel, 2.0f), "spectrum-simple-2x"));
}

// The handle's glow reaches over the graph's edges: lighting it up and down must repaint all of
// it, or a seam of the old glow stays above the graph, as a window painting only what was asked
// for shows.
TEST_F (SpectrumPanelTest, LightingTheHandleUpAndDownRepaintsAllOfItsGlow)
{
    // The first full paint is done before the hover, so what the peer paints later is what the
    // hover asked for.
    test::settle (harness.animations);
    cindral::test::SoftwarePeer peer (panel);
    peer.paintPending();

    for (const auto* step : { "hovered", "left" })
    {
        pointer.move (juce::StringRef (step) == juce::StringRef ("hovered") ? inGraph (1000.0f) : inGraph (25.0f));
        peer.paintPending();
        const auto whole = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
        EXPECT_LE (largestChannelDifference (peer.getPixels(), whole), 2) << step;
    }
}

TEST_F (SpectrumPanelTest, HoveredBracketsAndPeakLightUp)
{
    listen ({ { 330.0, 0.4f }, { 1200.0, 0.2f } });
    harness.setPlain (param::resonance, 2.0f);
    test::settle (harness.animations);

    pointer.move (inGraph (100.0f));
    const auto lowHovered = render (panel, 2.0f);
    pointer.move (inGraph (1000.0f));
    const auto peakHovered = render (panel, 2.0f);

    juce::Image sheet (juce::Image::ARGB, lowHovered.getWidth(), 2 * lowHovered.getHeight(), true);
    juce::Graphics g (sheet);
    g.drawImageAt (lowHovered, 0, 0);
    g.drawImageAt (peakHovered, 0, lowHovered.getHeight());

    // Panel x doubled for the 2x image. Rows 100 to 119 below are panel y 50 to 60, inside the
    // graph, and three columns allow for rounding.
    const auto bracketX = juce::roundToInt (x (100.0f) * 2.0f);
    EXPECT_GT (reddest (lowHovered, { bracketX - 1, 100, 3, 20 }), 200) << "the hovered bracket turns ember";
    EXPECT_TRUE (cindral::test::matchesReferenceImage (sheet, "spectrum-hovered-2x"));
}

// No block is processed here, so the new value can reach the visual state through the parameter
// change alone. The shown frequency follows by animation, hence the settling.
TEST_F (SpectrumPanelTest, ATurnedKnobMovesThePeakWithoutAudio)
{
    harness.setPlain (param::freq, 3000.0f);
    EXPECT_FLOAT_EQ (harness.processor.getVisualState().freqHz.load(), 3000.0f);

    test::settle (harness.animations);
    EXPECT_FLOAT_EQ (panel.getShownFrequency(), 3000.0f);
}

// Splits what listen does into audio and ticks to show which of them moves the parameter. A tone
// at 445 Hz tells the snapped 440 Hz from the measured pitch.
TEST_F (SpectrumPanelTest, AutoSnapActsOnlyThroughTheOpenPanelsTick)
{
    harness.setPlain (param::autoSnap, 2.0f);

    play ({ { 445.0, 0.5f } }, 0.2);
    EXPECT_FLOAT_EQ (harness.plain (param::freq), 1000.0f) << "audio alone never moves freq";

    for (int tick = 0; tick < 3; ++tick)
        panel.animate (kTick);
    EXPECT_NEAR (harness.plain (param::freq), 440.0f, 0.01f) << "Follow puts freq on the note's exact pitch";
}

// Repaints in the first 60 ticks, 2 seconds, are not counted, as the spectrum is still falling. In
// the 60 after them a single request fails the test.
TEST_F (SpectrumPanelTest, SilenceAsksForNoRepaintOnceSettled)
{
    listen ({ { 440.0, 0.5f } });

    auto repaints = 0;
    for (int tick = 0; tick < 120; ++tick)
    {
        play ({}, kTick);
        const auto repaint = panel.animate (kTick);
        if (tick >= 60)
            repaints += repaint ? 1 : 0;
    }

    EXPECT_EQ (repaints, 0);
    EXPECT_EQ (readout().getNoteText(), "--");
}

// Repaints come in two ways: the graph area when animate returns true, and areas the panel
// invalidates itself, which the recorder catches. Their union must contain the pixels that
// changed.
TEST_F (SpectrumPanelTest, MovingSpectraRepaintTheGraphAndAMovingHandleItsGlowBeyond)
{
    const auto graph = juce::Rectangle<int> (44, 28, 590, 70).expanded (0, 1);
    panel.animate (kTick);
    play ({ { 440.0, 0.5f } }, 0.2);
    panel.animate (kTick);

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool movesBeyondTheGraph;
    };

    // The handle rises to the top at full boost (18 dB), its glow reaching over the graph's top edge.
    const Case cases[] { { "spectrum", [] {}, false },
                         { "handle", [this] { harness.processor.getVisualState().boostDb.store (18.0f); }, true } };

    for (const auto& c : cases)
    {
        const auto before = render (panel, 1.0f);
        auto* recorder = new test::RepaintRecorder (panel);
        play ({ { 1250.0, 0.5f } }, 0.1);
        c.change();
        juce::RectangleList<int> repainted;
        for (int tick = 0; tick < 15; ++tick)
            if (panel.animate (kTick))
            {
                EXPECT_EQ (panel.getRepaintArea(), graph) << c.what;
                repainted.add (panel.getRepaintArea());
            }

        for (const auto& area : recorder->areas)
            repainted.add (area);
        test::RepaintRecorder::stop (panel);

        const auto after = render (panel, 1.0f);
        EXPECT_EQ (test::changedPixels (before, after, repainted, 1.0f).outside, 0) << c.what;
        // Tests the case itself: the handle has to alter more than 20 pixels outside the graph and
        // the spectrum must not, or the coverage check above would prove little.
        EXPECT_EQ (test::changedPixels (before, after, graph, 1.0f).outside > 20, c.movesBeyondTheGraph) << c.what;
    }
}

} // namespace
} // namespace cindral::ui
