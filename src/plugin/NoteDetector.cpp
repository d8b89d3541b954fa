/*
 * Turns the strongest spectral peak of the input into a note readout and, when auto snap asks for
 * it, into a move of the freq parameter. Time gathers in advance until an interval is full; detect
 * then refreshes both sets of bands, searches the input's peaks and hands the first one on. The
 * snap memory outlasts a single detection, so a held note moves freq once.
 */
#include "plugin/NoteDetector.h"

#include "plugin/CindralProcessor.h"

namespace cindral
{

namespace
{
    enum AutoSnapMode : int
    {
        autoSnapOff = 0,
        autoSnapOnce = 1,
        autoSnapFollow = 2
    };

    constexpr float kCentsForNoAccuracy = 50.0f;

    NoteReadout readoutFor (const SpectralPeak& peak)
    {
        // 50 cents is half a semitone, the furthest a pitch lies from its nearest note. A peak 10
        // cents off, sharp or flat, gives 1 - 10/50 = 0.8.
        const auto accuracy = juce::jlimit (0.0f, 1.0f, 1.0f - (float) std::abs (peak.cents) / kCentsForNoAccuracy);
        return { noteName (peak.note), true, accuracy, peak.cents, peak.frequencyHz };
    }
}

NoteDetector::NoteDetector (CindralProcessor& processor)
    : inputAnalyser (processor.getInputAnalyser()),
      outputAnalyser (processor.getOutputAnalyser()),
      parameterCache (processor.getParameterCache()),
      freqParameter (processor.getParameters().getParameter (kParamSpecs[param::freq].id))
{
}

bool NoteDetector::advance (double elapsedSeconds)
{
    accumulatedSeconds += elapsedSeconds;

    if (accumulatedSeconds < kIntervalSeconds)
        return false;

    // The surplus is dropped, so a 50 ms tick gives one detection and no catch-up later.
    accumulatedSeconds = 0.0;
    detect();
    return true;
}

void NoteDetector::detect()
{
    outputAnalyser.pull();
    outputAnalyser.copyBands (outputBands);
    inputAnalyser.pull();
    inputAnalyser.copyBands (inputBands);

    peakCount = inputAnalyser.findPeaks (peaks.data(), (int) peaks.size(), plainValue (param::keyLow),
                                         plainValue (param::keyHigh), plainValue (param::keySense));

    if (peakCount > 0 && peaks[0].note >= 0)
    {
        applyAutoSnap (peaks[0].note);
        readout = readoutFor (peaks[0]);
    }
    else
    {
        readout = {};
    }
}

void NoteDetector::applyAutoSnap (int note)
{
    switch (juce::jlimit ((int) autoSnapOff, (int) autoSnapFollow, juce::roundToInt (plainValue (param::autoSnap))))
    {
        case autoSnapOff:
            lastSnappedNote = -1;
            snapped = false;
            break;

        case autoSnapOnce:
            // Once stays spent until a detection that finds a note runs with auto snap off, which
            // clears both fields.
            if (! snapped && note != lastSnappedNote)
                snapTo (note);
            break;

        case autoSnapFollow:
            if (note != lastSnappedNote)
                snapTo (note);
            break;

        default:
            break;
    }
}

void NoteDetector::snapTo (int note)
{
    lastSnappedNote = note;
    snapped = true;

    if (freqParameter == nullptr)
        return;

    // The gesture pair lets the host record the jump as one edit.
    freqParameter->beginChangeGesture();
    freqParameter->setValueNotifyingHost (freqParameter->convertTo0to1 ((float) noteFrequency (note)));
    freqParameter->endChangeGesture();
}

float NoteDetector::plainValue (int index) const noexcept
{
    return parameterCache[(size_t) index]->load (std::memory_order_relaxed);
}

} // namespace cindral
