/*
 * Drives a NoteDetector with sines of known pitch and checks the note it reads out and how
 * autoSnap moves the freq parameter. hear() pushes a sine straight into the processor's input
 * analyser and tick() advances the detector by one interval, so no audio block is needed except in
 * the last test. A listener on freq writes each host-visible event into a string, which shows how
 * many gestures were made and that each was complete.
 */
#include "plugin/CindralProcessor.h"
#include "plugin/NoteDetector.h"
#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace cindral
{
namespace
{

constexpr double kSampleRate = 48000.0;
constexpr int kFullPull = SpectrumAnalyser::kRingSize - SpectrumAnalyser::kFrameSize;
// Plain values of the autoSnap choice, that is, the indices of its list Off, Snap, Follow.
constexpr float kOff = 0.0f, kSnap = 1.0f, kFollow = 2.0f;

/** Records the host-visible events of one parameter: b(egin), v(alue), e(nd). */
struct ParameterEvents : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override          { events += "v"; }
    void parameterGestureChanged (int, bool starting) override { events += starting ? "b" : "e"; }

    juce::String events;
};

class NoteDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor.prepareToPlay (kSampleRate, 512);
        freqParameter().addListener (&freqEvents);
    }

    // freqEvents is declared after processor and so destroyed before it; the listener must be gone
    // from the parameter by then.
    void TearDown() override { freqParameter().removeListener (&freqEvents); }

    juce::RangedAudioParameter& freqParameter() { return *processor.getParameters().getParameter ("freq"); }
    float freq() const { return processor.getParameterCache()[param::freq]->load(); }

    /** Fills the input analyser with a sine (amplitude 0 for silence) and runs one detection. */
    void hear (double frequencyHz, float amplitude = 0.5f)
    {
        const auto sine = test::makeSine (frequencyHz, kSampleRate, kFullPull, amplitude);
        const float* channels[] { sine.data() };
        processor.getInputAnalyser().push (channels, 1, kFullPull);
        tick();
    }

    // A whole interval makes advance() detect at once. A failed ASSERT here leaves this helper but
    // not the test that called it.
    void tick() { ASSERT_TRUE (detector.advance (NoteDetector::kIntervalSeconds)); }

    CindralProcessor processor;
    // Takes the processor by reference, so it must stay declared after it.
    NoteDetector detector { processor };
    ParameterEvents freqEvents;
};

TEST_F (NoteDetectorTest, ReadoutShowsTheStrongestResonanceOrNothing)
{
    // 445 Hz lies 1200 * log2 (445 / 440), about 19.6 cents, above A4. With 20 cents the accuracy
    // is 1 - 20 / 50 = 0.6.
    hear (445.0);
    ASSERT_EQ (detector.getPeakCount(), 1);
    const auto& readout = detector.getReadout();
    EXPECT_EQ (readout.text, "A4");
    EXPECT_TRUE (readout.hasNote);
    EXPECT_NEAR (readout.cents, 20, 2);
    EXPECT_FLOAT_EQ (readout.accuracy, 1.0f - (float) std::abs (readout.cents) / 50.0f);
    EXPECT_NEAR (readout.frequencyHz, 445.0f, 2.0f);

    hear (445.0, 0.0f);
    EXPECT_EQ (detector.getPeakCount(), 0);
    EXPECT_EQ (detector.getReadout().text, "--");
    EXPECT_FALSE (detector.getReadout().hasNote);
    EXPECT_EQ (detector.getReadout().accuracy, 0.0f);
    EXPECT_EQ (detector.getReadout().cents, 0);
    EXPECT_EQ (detector.getReadout().frequencyHz, 0.0f);
}

TEST_F (NoteDetectorTest, DetectsOnceAWholeIntervalHasGathered)
{
    // One step of 0.02 s is less than an interval and two are enough. What they overshoot must not
    // shorten the next wait: 0.99 of an interval is still too little, and the last hundredth
    // completes it.
    EXPECT_FALSE (detector.advance (0.02));
    EXPECT_TRUE (detector.advance (0.02));
    EXPECT_FALSE (detector.advance (0.0));
    EXPECT_FALSE (detector.advance (NoteDetector::kIntervalSeconds * 0.99));
    EXPECT_TRUE (detector.advance (NoteDetector::kIntervalSeconds * 0.01));
}

TEST_F (NoteDetectorTest, SearchesBetweenKeyLowAndKeyHighInEitherOrder)
{
    // Low and high are swapped here, yet 440 Hz lies between them and must be found.
    test::setParameter (processor, "keyLow", 2000.0f);
    test::setParameter (processor, "keyHigh", 100.0f);
    hear (440.0);
    EXPECT_EQ (detector.getReadout().text, "A4");

    test::setParameter (processor, "keyLow", 500.0f);
    test::setParameter (processor, "keyHigh", 5000.0f);
    hear (3520.0);
    EXPECT_EQ (detector.getReadout().text, "A7");
}

TEST_F (NoteDetectorTest, AutoSnapOffNeverMovesFreq)
{
    test::setParameter (processor, "autoSnap", kOff);
    const auto before = freq();
    hear (440.0);
    hear (660.0);

    // Compared exactly, since freq must not be written at all, not even with a value close to the
    // old one.
    EXPECT_EQ (freq(), before);
    EXPECT_EQ (freqEvents.events, "");
}

TEST_F (NoteDetectorTest, AutoSnapMovesFreqOnceAndAgainOnlyAfterOff)
{
    test::setParameter (processor, "autoSnap", kSnap);
    hear (440.0);
    EXPECT_NEAR (freq(), 440.0f, 0.05f);
    // One complete gesture: begin, a single value, end.
    EXPECT_EQ (freqEvents.events, "bve");

    // Snap has already made its move, so a new note leaves freq where it is.
    hear (660.0);
    EXPECT_NEAR (freq(), 440.0f, 0.05f);

    test::setParameter (processor, "autoSnap", kOff);
    // The detector has to run once while the parameter is off for Snap to be ready again.
    tick();
    EXPECT_NEAR (freq(), 440.0f, 0.05f);

    test::setParameter (processor, "autoSnap", kSnap);
    // The analyser still holds the 660 Hz sine, so a tick is enough. Note 76 is 440 * 2^(7/12),
    // about 659.26 Hz.
    tick();
    EXPECT_NEAR (freq(), (float) noteFrequency (76), 0.05f); // E5, on the note rather than at 660 Hz
    tick();
    EXPECT_EQ (freqEvents.events, "bvebve");
}

TEST_F (NoteDetectorTest, AutoSnapFollowMovesFreqWheneverTheNoteChanges)
{
    test::setParameter (processor, "autoSnap", kFollow);
    hear (440.0);
    EXPECT_NEAR (freq(), 440.0f, 0.05f);
    // 442 Hz is about 8 cents above A4 and so the same note: no second gesture follows.
    hear (442.0);
    EXPECT_EQ (freqEvents.events, "bve");

    hear (660.0);
    EXPECT_NEAR (freq(), (float) noteFrequency (76), 0.05f);
    hear (440.0);
    EXPECT_NEAR (freq(), 440.0f, 0.05f);
    EXPECT_EQ (freqEvents.events, "bvebvebve");
}

TEST_F (NoteDetectorTest, TheProcessorFeedsBothAnalysers)
{
    constexpr int kBlockSize = 512;
    const auto sine = test::makeSine (440.0, kSampleRate, kFullPull, 0.25f);
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::MidiBuffer midi;

    // kFullPull must be a multiple of the block size, or the last copy would read past the end of
    // the sine.
    for (int start = 0; start < kFullPull; start += kBlockSize)
    {
        // The buffer is refilled for each block because processBlock writes its output into it.
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, sine.data() + start, kBlockSize);

        processor.processBlock (buffer, midi);
    }

    tick();
    EXPECT_EQ (detector.getReadout().text, "A4");
    const auto& output = detector.getOutputBands();
    EXPECT_GT (*std::max_element (output.begin(), output.end()), 0.0f);
}

} // namespace
} // namespace cindral
