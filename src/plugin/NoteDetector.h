#pragma once

#include "engine/NoteHelpers.h"
#include "engine/SpectrumAnalyser.h"
#include "plugin/Parameters.h"

#include <array>
#include <atomic>

namespace cindral
{

class CindralProcessor;

/** What the note readout shows about the strongest resonance. */
struct NoteReadout
{
    juce::String text { "--" };
    bool hasNote = false;
    float accuracy = 0.0f;
    int cents = 0;
    float frequencyHz = 0.0f;
};

/** Note detection for the spectrum display, run from its animation tick: at most 30 times a
    second it pulls both analysers, finds the strongest resonances of the input between keyLow
    and keyHigh, keeps what the readout shows and, with auto snap, moves freq onto the detected
    note. The snap memory lives as long as this object, so it starts empty whenever the display
    is opened again. */
class NoteDetector
{
public:
    static constexpr double kIntervalSeconds = 1.0 / 30.0;
    using Peaks = std::array<SpectralPeak, SpectrumAnalyser::kMaxPeaks>;
    using Bands = SpectrumAnalyser::Bands;

    explicit NoteDetector (CindralProcessor& processor);

    /** Adds the elapsed time and detects once a whole interval has gathered; true when it did. */
    bool advance (double elapsedSeconds);

    const Peaks& getPeaks() const noexcept           { return peaks; }
    int getPeakCount() const noexcept                { return peakCount; }
    const NoteReadout& getReadout() const noexcept   { return readout; }
    const Bands& getInputBands() const noexcept      { return inputBands; }
    const Bands& getOutputBands() const noexcept     { return outputBands; }

private:
    void detect();
    void applyAutoSnap (int note);
    void snapTo (int note);
    float plainValue (int index) const noexcept;

    SpectrumAnalyser& inputAnalyser;
    SpectrumAnalyser& outputAnalyser;
    const std::array<std::atomic<float>*, kNumParameters>& parameterCache;
    juce::RangedAudioParameter* freqParameter;

    Peaks peaks {};
    int peakCount = 0;
    NoteReadout readout;
    Bands inputBands {}, outputBands {};
    int lastSnappedNote = -1;
    bool snapped = false;
    double accumulatedSeconds = 0.0;
};

} // namespace cindral
