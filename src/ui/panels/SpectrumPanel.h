#pragma once

#include "plugin/NoteDetector.h"
#include "ui/core/AnimatedComponent.h"
#include "ui/core/BackdropLayers.h"
#include "ui/core/Tween.h"
#include "ui/core/UIContext.h"
#include "ui/panels/KeyReadout.h"

// After the framework headers, which it relies on for std::initializer_list.
#include "engine/VisualState.h"

#include <vector>

namespace cindral::ui
{

/** Log-frequency and level mapping of the spectrum graph: 20 Hz at the left edge, 20 kHz at the
    right, -60 dB at the bottom and +12 dB at the top. */
namespace spectrum
{
    float frequencyToX (float frequencyHz, juce::Rectangle<float> graph) noexcept;
    float xToFrequency (float x, juce::Rectangle<float> graph) noexcept;
    float levelToY (float level, juce::Rectangle<float> graph) noexcept;

    /** The closed outline of a spectrum: each band's level at the x of its centre frequency. */
    juce::Path spectrumPath (const SpectrumAnalyser::Bands& levels, const SpectrumAnalyser::Bands& centresHz,
                             juce::Rectangle<float> graph);

    /** "1.00 kHz  B5" at and above 1 kHz, "999 Hz  B5" below; no note name under 16 Hz. */
    juce::String frequencyText (float frequencyHz);
}

/** The live analyser: input and output spectra, the boost as a glowing band with a draggable
    peak, the note detector's range between two draggable brackets, and note labels on the
    strongest resonances. Its tick runs the note detection, so detection and auto snap act only
    while the editor is open. The readout it feeds is placed by the editor, outside this panel. */
class SpectrumPanel : public AnimatedComponent,
                      public BackdropLayers,
                      public juce::SettableTooltipClient
{
public:
    enum DragTarget : int
    {
        none = 0,
        peak = 1,
        lowBracket = 2,
        highBracket = 3
    };

    SpectrumPanel (UIContext& context, CindralProcessor& processor, VisualState& visualState);
    ~SpectrumPanel() override;

    KeyReadout& getKeyReadout() noexcept { return keyReadout; }

    void setSimpleLayout (bool on);
    bool isSimpleLayout() const noexcept { return simpleLayout; }

    /** The graph in the panel's coordinates; empty when the panel is too small to draw one. */
    juce::Rectangle<float> graphArea() const noexcept;

    /** A note label on one of the strongest resonances, in the panel's coordinates. */
    struct PeakLabel
    {
        juce::String name;
        juce::Rectangle<float> box;
        bool strongest;
    };

    /** The labels that fit side by side, strongest first; a label that would overlap the one
        before is left out. */
    std::vector<PeakLabel> peakLabels() const;

    float getShownFrequency() const noexcept { return shownFreq.current; }
    int getHoverTarget() const noexcept      { return hoverTarget; }
    bool isPeakHovered() const noexcept      { return hoverPeak; }

    bool animate (double elapsedSeconds) override;
    juce::Rectangle<int> getRepaintArea() override;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    /** The lines along the top, the well, the grid and its labels. */
    void paintBackdropLayers (juce::Graphics& g) const override;

private:
    bool takeDetection();
    void takeBandCentres();
    juce::Rectangle<float> labelStrip() const noexcept;
    juce::Rectangle<float> bracketBox (int parameterIndex) const noexcept;
    int bracketAt (juce::Point<float> position) const noexcept;
    bool peakAt (juce::Point<float> position) const noexcept;
    void updateHover (juce::Point<float> position);
    void dragTo (juce::Point<float> position);
    juce::RangedAudioParameter* draggedParameter() const;
    float xOf (float frequencyHz) const noexcept;
    juce::Point<float> handlePosition() const noexcept;
    /** The handle with its glow, which reaches over the graph's edges. */
    juce::Rectangle<float> handleArea() const noexcept;
    void repaintGraphAndHandle();

    void paintTopLines (juce::Graphics& g) const;
    void paintGridLabels (juce::Graphics& g) const;
    void paintNoteRange (juce::Graphics& g) const;
    void paintBracket (juce::Graphics& g, int parameterIndex, bool active) const;
    void paintGrid (juce::Graphics& g) const;
    void paintSpectra (juce::Graphics& g) const;
    void paintBoostBand (juce::Graphics& g) const;
    void paintPeakHandle (juce::Graphics& g) const;
    void paintFrequencyReadout (juce::Graphics& g) const;
    void paintPeakLabels (juce::Graphics& g) const;

    /** keyLow, keyHigh and resonance as last painted. */
    using PaintedSettings = std::array<float, 3>;

    UIContext& context;
    VisualState& visualState;
    const SpectrumAnalyser& inputAnalyser;

    KeyReadout keyReadout;
    NoteDetector detector;
    NoteDetector::Peaks peaks {};
    int peakCount = 0;
    NoteDetector::Bands outputBands {}, inputBands {}, bandCentresHz {};

    Tween shownFreq, shownBoostDb;
    PaintedSettings paintedSettings {};

    int dragTarget = none;
    int hoverTarget = none;
    bool hoverPeak = false;
    float valueAtPress = 1000.0f;
    float freqAtPress = 1000.0f;
    bool simpleLayout = false;

    std::unique_ptr<juce::ParameterAttachment> freqAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumPanel)
};

} // namespace cindral::ui
