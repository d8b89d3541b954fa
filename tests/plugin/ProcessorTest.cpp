/*
 * Runs a plugin processor the way a host would and checks what the host can observe: buses,
 * programs, reported latency, published meter values and the audio itself. Most audio tests follow
 * one path: set parameters, prepare, push a generated signal through render() block by block, then
 * compare the result sample by sample with the input shifted by the reported latency, or with a
 * second processor. Parameters that select the oversampling are set before preparing, except where
 * a test checks a change made while blocks are running. The two parameterised suites repeat such a
 * comparison over oversampling choices, channel counts and LFO timing.
 */
#include "support/PlayingTransport.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace cindral
{
namespace
{

using test::setParameter;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// Listener that counts the change reports carrying the latency flag. Other processor changes
// arrive through the same callback and must not be counted, or the exact totals in the
// notification test would be off.
struct LatencyCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++latencyNotifications;
    }

    int latencyNotifications = 0;
};

// Takes the power of two of the oversampling factor, while the helper it calls takes the
// zero-based parameter choice, hence the minus one: exponent 1 is 2x and choice 0, exponent 3 is
// 8x and choice 2. The result holds for kBlock, so the processor under test must be prepared with
// that block size.
int expectedLatency (int factorExponent, int channels = 2)
{
    return test::latencyOfChoice (factorExponent - 1, kBlock, channels);
}

// Fills each channel from a function of time and channel, so the same arguments always give the
// same samples. The offset moves the start within that endless signal: with 777, sample 0 of the
// buffer is sample 777 of the signal.
juce::AudioBuffer<float> makeSignal (int channels, int samples, int offset = 0)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, test::testSignal (offset + i, ch, kRate));
    return buffer;
}

/** Runs a whole signal through the processor in host-sized blocks, with the host's transport
    playing along when one is given. */
juce::AudioBuffer<float> render (CindralProcessor& processor, const juce::AudioBuffer<float>& input,
                                 int blockSize = kBlock, test::PlayingTransport* transport = nullptr)
{
    // The input is copied once and the copy is processed in place, so the caller's buffer stays
    // intact for the later comparison.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    processor.setPlayHead (transport);

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The last block is cut to what remains: 4096 samples in blocks of 300 give thirteen full
        // blocks and one of 196.
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        // This buffer refers to the output's own memory from the start sample on and copies
        // nothing, so what processBlock writes lands directly in the result.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (block, midi);
        // The transport moves on after the block, so that during processBlock it still gives the
        // position of the block's first sample.
        if (transport != nullptr)
            transport->advance (length);
    }

    // The transport belongs to the caller and may be gone before the processor is, so the
    // processor must not keep the pointer.
    processor.setPlayHead (nullptr);
    return output;
}

TEST (Processor, Identity)
{
    CindralProcessor processor;
    EXPECT_EQ (processor.getName(), "The Cindral");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);
}

// Asks about each layout without applying it, so one processor serves all the cases and no answer
// depends on the case before it. Equal channel sets are not enough: 5.1 in and out is refused too.
TEST (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in; Set out; bool accepted; };
    const Case cases[] {
        { Set::mono(),     Set::mono(),     true },
        { Set::stereo(),   Set::stereo(),   true },
        { Set::stereo(),   Set::mono(),     false },
        { Set::mono(),     Set::stereo(),   false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::stereo(),   Set::create5point1(), false },
        { Set::disabled(), Set::stereo(),   false },
    };

    CindralProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// Valid indices run from 0 to 24. Asking for a name outside them gives an empty string, and
// choosing a program outside them leaves the stored program as it was.
TEST (Processor, ProgramsAreTheFactoryBank)
{
    CindralProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 25);
    EXPECT_EQ (processor.getProgramName (0), "Off");
    EXPECT_EQ (processor.getProgramName (24), "Machine Room");
    EXPECT_EQ (processor.getProgramName (25), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        EXPECT_FALSE (processor.getProgramName (i).isEmpty());

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getStoredProgram(), 3);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Well Done");
    EXPECT_FLOAT_EQ (processor.getParameterCache()[param::zovaz]->load(), 70.0f);

    // Both neighbours of the valid range are tried while program 3 is stored, so a clamp to 24 or
    // 0 would show up as a changed program.
    for (auto outside : { 25, -1 })
    {
        processor.setCurrentProgram (outside);
        EXPECT_EQ (processor.getStoredProgram(), 3);
    }
}

// JUCE's VST3 wrapper loads a program the host picks only when it differs from the current
// one, and reads the current one as it connects an instance and as it hands over a session.
TEST (Processor, ReportsTheProgramOnlyWhileThePatchIsThatProgram)
{
    // For a short while after construction or a restore, the processor reports the stored program
    // even if the patch is not that program. The pause has to outlast that time, or the -1
    // expected after it would not be there yet.
    const auto afterTheHandover = [] { juce::Thread::sleep (250); };

    CindralProcessor processor;
    auto& presets = processor.getPresetManager();
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "a new instance reports the program it stores";
    afterTheHandover();
    EXPECT_EQ (processor.getCurrentProgram(), -1) << "Init is no program: picking Off must load it";

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    struct Case
    {
        const char* change;
        std::function<void()> apply;
    };
    const Case cases[] {
        { "a control turned", [&] { processor.getParameters().getParameter (kParamSpecs[param::mix].id)->setValueNotifyingHost (0.4f); } },
        { "randomized", [&] { presets.randomize(); } },
        { "reset to Init", [&] { presets.loadDefaults(); } },
    };
    for (const auto& c : cases)
    {
        // Each case starts again from a loaded program that is reported as 3, so the -1 can come
        // from nothing but the change just applied.
        processor.setCurrentProgram (3);
        c.apply();
        EXPECT_EQ (processor.getCurrentProgram(), -1) << c.change;
    }

    // The editor loading a factory preset makes the patch that program.
    presets.loadFactoryPreset (5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);

    // A session edited away from Well Done: reported as stored while the host reads it.
    processor.setCurrentProgram (3);
    // The edit makes the patch differ from program 3 while 3 stays the stored program, which is
    // the combination the saved session has to carry over.
    processor.getParameters().getParameter (kParamSpecs[param::mix].id)->setValueNotifyingHost (0.4f);
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    CindralProcessor reopened;
    // Lets the new instance's own start-up period pass first, so that the 3 reported after the
    // restore is owed to the restore and not to the construction.
    afterTheHandover();
    reopened.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (reopened.getCurrentProgram(), 3);
    afterTheHandover();
    EXPECT_EQ (reopened.getCurrentProgram(), -1);
    EXPECT_EQ (reopened.getStoredProgram(), 3);
}

// Nothing is prepared or processed here, so these are the values an editor opened at once would
// read: a correlation of 1 and no signal, rather than leftovers or zeros throughout.
TEST (Processor, FreshInstanceStartsAtInit)
{
    CindralProcessor processor;
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Init");
    EXPECT_EQ (processor.getPresetManager().getCurrentIndex(), 0);
    EXPECT_FALSE (processor.getPresetManager().isDirty());

    auto& visual = processor.getVisualState();
    EXPECT_EQ (visual.freqHz.load(), 1000.0f);
    EXPECT_EQ (visual.correlation.load(), 1.0f);
    EXPECT_EQ (visual.zovazAmount.load(), 0.0f);
    EXPECT_FALSE (visual.hasSignal.load());
}

TEST (Processor, InstanceCountFollowsLifetimes)
{
    // The count is shared by the whole process, so the test compares against what it finds at the
    // start instead of expecting zero.
    const auto before = CindralProcessor::getInstanceCount();
    {
        CindralProcessor a, b;
        EXPECT_EQ (CindralProcessor::getInstanceCount(), before + 2);
    }
    EXPECT_EQ (CindralProcessor::getInstanceCount(), before);
}

TEST (Processor, ReportsTheChosenOversamplersLatency)
{
    for (int index = 0; index < 3; ++index)
    {
        // A new processor per choice keeps the latency of one factor from being mistaken for that
        // of the next.
        CindralProcessor processor;
        setParameter (processor, "oversample", (float) index);
        processor.prepareToPlay (kRate, kBlock);
        EXPECT_EQ (processor.getLatencySamples(), expectedLatency (index + 1)) << "factor index " << index;
    }
}

// Changes the factor while blocks are running, without preparing again, and follows the report
// from the processing thread to the listener. The listener is attached before the prepare, so the
// first latency set there is already notification number one.
TEST (Processor, LatencyFollowsOversamplingWithinTheBlockAndNotifiesOncePerChange)
{
    CindralProcessor processor;
    LatencyCounter counter;
    processor.addListener (&counter);
    setParameter (processor, "oversample", 0.0f);
    processor.prepareToPlay (kRate, kBlock);
    EXPECT_EQ (processor.getLatencySamples(), expectedLatency (1));
    EXPECT_EQ (counter.latencyNotifications, 1);

    const auto input = makeSignal (2, kBlock);
    // The parameter is set before the thread starts and the thread is joined before the message
    // loop runs, so the threads take turns and the counter needs no lock. The loop has to run
    // before the checks, since the report is still waiting in its queue until then.
    auto processOnAudioThread = [&] (float oversample) {
        setParameter (processor, "oversample", oversample);
        std::thread audio ([&] {
            juce::MidiBuffer midi;
            for (int i = 0; i < 3; ++i)
            {
                // processBlock overwrites its buffer, so every pass gets a new copy of the input.
                auto block = input;
                processor.processBlock (block, midi);
            }
        });
        audio.join();
        // The audio thread only queues the report; the host hears of it on the message thread.
        test::runMessageLoop();
    };

    struct Step { float oversample; int exponent; int notifications; };
    // The notification totals are cumulative. Going from 2x to 8x makes two. The step from 8x to
    // 4x adds one only if the two latencies differ, so the totals after it are 2 and 3 when they
    // are equal, and 3 and 4 when they are not.
    const Step steps[] {
        { 2.0f, 3, 2 },
        { 1.0f, 2, expectedLatency (2) == expectedLatency (3) ? 2 : 3 },
        { 0.0f, 1, expectedLatency (2) == expectedLatency (3) ? 3 : 4 },
    };

    for (const auto& step : steps)
    {
        processOnAudioThread (step.oversample);
        EXPECT_EQ (processor.getLatencySamples(), expectedLatency (step.exponent)) << "oversample " << step.oversample;
        EXPECT_EQ (counter.latencyNotifications, step.notifications) << "oversample " << step.oversample;
    }

    // The counter is declared after the processor and is destroyed first, so it has to be detached
    // while both still exist.
    processor.removeListener (&counter);
}

// Parameterised by an oversampling choice and a channel count. The test compares the dry path with
// the input and needs no stored reference audio.
class DryPath : public ::testing::TestWithParam<std::tuple<test::OversamplingCase, int>>
{
};

TEST_P (DryPath, MixZeroIsTheInputDelayedByTheReportedLatency)
{
    const auto [oversampling, channels] = GetParam();

    CindralProcessor processor;
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, layout));
    ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, layout));

    // The effect is turned fully up while the mix is at zero, so any part of the wet signal that
    // leaks through shows as a difference from the input.
    setParameter (processor, "mix", 0.0f);
    setParameter (processor, "zovaz", 100.0f);
    test::prepareAs (processor, oversampling, kRate, kBlock);

    const auto latency = processor.getLatencySamples();
    ASSERT_EQ (latency, test::latencyOfChoice (oversampling.choiceInUse(), kBlock, channels));
    // With a latency of zero the comparison below would still pass but would no longer check any
    // delay.
    ASSERT_GT (latency, 0);

    const auto input = makeSignal (channels, kBlock * 8);
    // Blocks of 300 samples do not match the prepared 512 and do not divide the 4096 samples
    // evenly, so the delay has to carry over block borders of varying position.
    const auto output = render (processor, input, 300);

    for (int ch = 0; ch < channels; ++ch)
    {
        // Before the first delayed sample arrives the output has to be silent. With a latency of
        // L, output sample L is input sample 0.
        for (int i = 0; i < latency; ++i)
            ASSERT_NEAR (output.getSample (ch, i), 0.0f, 1.0e-6f) << "channel " << ch << " sample " << i;

        for (int i = latency; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i - latency), 1.0e-6f)
                << "channel " << ch << " sample " << i;
    }
}

// The first number is the Quality choice and the second the choice for offline rendering. An entry
// with one number is a live run. So { 0, 2 } renders offline at 8x although the Quality is 2x.
const test::OversamplingCase kLiveAndOfflineCases[] {
    { 0 }, { 1 }, { 2 },
    { 1, CindralProcessor::kRenderSameAsQuality }, { 0, 2 }, { 2, 0 }, { 1, CindralProcessor::kRenderLinearPhase8x },
};

// Seven oversampling cases times two channel counts make fourteen tests.
INSTANTIATE_TEST_SUITE_P (Processor, DryPath,
                          ::testing::Combine (::testing::ValuesIn (kLiveAndOfflineCases), ::testing::Values (1, 2)));

TEST (Processor, PreparedOfflineItRunsAtTheRenderQualityAndPreparedLiveAtTheQuality)
{
    // No block is processed: the latency is the host's to read from the prepare on.
    CindralProcessor processor;

    // The same processor goes back and forth between offline and live, with the Quality held at
    // choice 1 and the render choice running from -1, which follows the Quality, up to 3. A factor
    // left over from the previous prepare would show in the next latency.
    for (const auto render : { -1, 0, 1, 2, 3 })
    {
        const test::OversamplingCase offline { 1, render };
        test::prepareAs (processor, offline, kRate, kBlock);
        EXPECT_EQ (processor.getLatencySamples(), test::latencyOfChoice (offline.choiceInUse(), kBlock)) << offline;

        // Live again: back to the Quality parameter's factor, whatever the render choice.
        test::prepareAs (processor, { 1 }, kRate, kBlock);
        EXPECT_EQ (processor.getLatencySamples(), expectedLatency (2)) << offline;
    }
}

TEST (Processor, AnOfflineRenderAtRender8xIsBitIdenticalToALiveOneAtQuality8x)
{
    const auto input = makeSignal (2, kBlock * 40);

    // Each call renders the same input through a new processor and returns the audio with its
    // latency, so the three results differ in nothing but the oversampling case.
    const auto renderWith = [&] (const test::OversamplingCase& oversampling)
    {
        CindralProcessor processor;
        setParameter (processor, "zovaz", 80.0f);
        setParameter (processor, "snap", 70.0f);
        test::prepareAs (processor, oversampling, kRate, kBlock);
        return std::pair { render (processor, input), processor.getLatencySamples() };
    };

    const auto [live, liveLatency] = renderWith ({ 2 });
    const auto [bounce, bounceLatency] = renderWith ({ 0, 2 });
    const auto [bounceAtQuality, qualityLatency] = renderWith ({ 0, CindralProcessor::kRenderSameAsQuality });

    // The samples are compared as raw bytes, which is stricter than comparing values: 0.0 and -0.0
    // count as different.
    EXPECT_EQ (bounceLatency, liveLatency);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (std::memcmp (live.getReadPointer (ch), bounce.getReadPointer (ch), sizeof (float) * (size_t) live.getNumSamples()), 0)
            << "channel " << ch;

    // And the setting is what makes the difference: the same bounce at the Quality (2x) differs.
    EXPECT_NE (qualityLatency, liveLatency);
    EXPECT_NE (std::memcmp (live.getReadPointer (0), bounceAtQuality.getReadPointer (0), sizeof (float) * (size_t) live.getNumSamples()), 0);
}

// Delta is the output minus the delayed input. At mix zero the output is that delayed input, so
// the difference must vanish; a misaligned dry path would leave an audible remainder.
TEST (Processor, DeltaAtMixZeroIsSilent)
{
    CindralProcessor processor;
    setParameter (processor, "mix", 0.0f);
    setParameter (processor, "delta", 1.0f);
    processor.prepareToPlay (kRate, kBlock);

    const auto output = render (processor, makeSignal (2, kBlock * 4));
    EXPECT_LT (output.getMagnitude (0, output.getNumSamples()), 1.0e-6f);
}

TEST (Processor, DeltaAtFullMixIsTheWetPathMinusTheDelayedInput)
{
    const auto input = makeSignal (2, kBlock * 4);

    // Flat boost and unity drive keep the wet path under the safety clipper's knee, where
    // delta is exactly wet minus dry.
    CindralProcessor wet, delta;
    setParameter (delta, "delta", 1.0f);
    // Both processors get the same settings and the same prepare, and differ in the delta switch
    // alone. That makes the latency of one valid for both.
    for (auto* p : { &wet, &delta })
    {
        setParameter (*p, "zovaz", 0.0f);
        p->prepareToPlay (kRate, kBlock);
    }

    const auto wetOut = render (wet, input);
    const auto deltaOut = render (delta, input);
    const auto latency = wet.getLatencySamples();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = latency; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (deltaOut.getSample (ch, i), wetOut.getSample (ch, i) - input.getSample (ch, i - latency), 1.0e-5f);
}

TEST (Processor, ExtraOutputChannelsAreClearedAndEmptyBlocksAreHarmless)
{
    CindralProcessor processor;
    ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::mono()));
    ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::mono()));
    processor.prepareToPlay (kRate, kBlock);

    // The processor is mono but the buffer has two channels, the second filled with signal. That
    // signal must be gone afterwards, as the host would otherwise hear unprocessed input there.
    auto buffer = makeSignal (2, kBlock);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (1, 0, kBlock), 0.0f);

    // With one channel there is nothing to pan or correlate, so the display values have to rest at
    // centre and at 1.
    EXPECT_EQ (processor.getVisualState().lfoPan.load(), 0.0f);
    EXPECT_EQ (processor.getVisualState().correlation.load(), 1.0f);

    // A block of zero samples has no result to check; the test passes by getting through the call.
    juce::AudioBuffer<float> empty (1, 0);
    processor.processBlock (empty, midi);
}

// Prepares for 64 samples and then sends blocks of 1000, ending with one of 96. Mix zero makes the
// output the delayed input, so a sample lost or repeated where a long block is handled would shift
// everything after it.
TEST (Processor, BlocksLongerThanPreparedStayAligned)
{
    CindralProcessor processor;
    setParameter (processor, "mix", 0.0f);
    processor.prepareToPlay (kRate, 64);

    const auto input = makeSignal (2, 4096);
    const auto output = render (processor, input, 1000);
    const auto latency = processor.getLatencySamples();

    for (int i = latency; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i - latency), 1.0e-6f);
}

// The display values are checked after a single block. At 50 percent the amount is 0.5 and the
// boost is 18 times 0.5 to the power 0.8, about 10.34 dB, so the boost is not proportional to the
// amount.
TEST (Processor, PublishesTheZovazAmountAndBoost)
{
    CindralProcessor processor;
    setParameter (processor, "zovaz", 50.0f);
    processor.prepareToPlay (kRate, kBlock);
    render (processor, makeSignal (2, kBlock));

    const auto& visual = processor.getVisualState();
    EXPECT_FLOAT_EQ (visual.zovazAmount.load(), 0.5f);
    EXPECT_NEAR (visual.boostDb.load(), 18.0f * std::pow (0.5f, 0.8f), 1.0e-4f);
    EXPECT_NEAR (visual.freqHz.load(), 1000.0f, 0.01f);
    EXPECT_GT (visual.inputRms.load(), 0.1f);
}


// One timing setup for the reset test. The division goes to the "lfoDiv" parameter, and the flag
// decides whether render() is given a transport.
struct ResetCase
{
    const char* name;
    float lfoDivision;
    bool hostTransport;
};

// GoogleTest finds this function by its name and argument type and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo (const ResetCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

// Shared set-up for comparing a processor that has played and been reset with one that has only
// been prepared.
class ResetPlaysLikeANewInstance : public ::testing::TestWithParam<ResetCase>
{
protected:
    /** Every stage holds state after a passage: pitch buffers, Scatter and low-cut designs,
        mid/side drive, bass mono, width, every LFO destination. */
    static void setEveryStageInMotion (CindralProcessor& processor, float lfoDivision)
    {
        const std::pair<const char*, float> settings[] {
            { "zovaz", 85.0f }, { "snap", 30.0f }, { "pitch", -5.0f }, { "pitchBlend", 70.0f },
            { "pitchMode", 2.0f }, { "scatterOn", 1.0f }, { "scatterAmt", 80.0f }, { "scatterSeed", 42.0f },
            { "lowcutFreq", 120.0f }, { "drivePlace", 1.0f }, { "width", 160.0f }, { "bassMono", 150.0f },
            { "mix", 80.0f }, { "output", -3.0f }, { "lfoRate", 6.0f }, { "lfoDiv", lfoDivision },
            { "lfoRateHz", 3.7f }, { "lfoShape", 1.0f }, { "lfoFreqOn", 1.0f }, { "lfoVolOn", 1.0f },
            { "lfoPanOn", 1.0f }, { "lfoZovazOn", 1.0f }, { "oversample", 2.0f },
        };
        for (const auto& [id, value] : settings)
            setParameter (processor, id, value);
    }

    // Collects the display values in one vector so that two processors can be compared in a single
    // check. The flag becomes 1 or 0 to fit in with the floats.
    static std::vector<float> visualFields (CindralProcessor& processor)
    {
        auto& v = processor.getVisualState();
        return { v.zovazAmount.load(), v.freqHz.load(), v.boostDb.load(), v.gainReductionDb.load(),
                 v.inputRms.load(), v.outputRms.load(), v.lfoPhase.load(), v.lfoPan.load(),
                 v.autoGainDb.load(), v.correlation.load(), v.hasSignal.load() ? 1.0f : 0.0f };
    }
};

TEST_P (ResetPlaysLikeANewInstance, BitForBit)
{
    const auto& testCase = GetParam();
    CindralProcessor played, fresh;
    for (auto* processor : { &played, &fresh })
        setEveryStageInMotion (*processor, testCase.lfoDivision);

    // A loud passage somewhere else in the song leaves every filter, follower and buffer full.
    played.prepareToPlay (kRate, kBlock);
    auto loud = makeSignal (2, kBlock * 24);
    // Four times the level, about 12 dB more, drives the level-dependent stages harder than the
    // passage that follows.
    loud.applyGain (4.0f);
    test::PlayingTransport earlier (3.0, kRate);
    render (played, loud, kBlock, testCase.hostTransport ? &earlier : nullptr);

    // The played processor is reset and not prepared again, while the other is prepared for the
    // first time. From here on nothing may tell them apart, starting with the display values
    // before any block.
    played.reset();
    fresh.prepareToPlay (kRate, kBlock);
    EXPECT_EQ (visualFields (played), visualFields (fresh));

    const auto next = makeSignal (2, kBlock * 16, 777);
    // Each render moves its transport forward, so the two processors need one each. With a shared
    // one, the second render would start where the first ended.
    test::PlayingTransport restartOfPlayed (16.25, kRate), restartOfFresh (16.25, kRate);
    const auto afterReset = render (played, next, kBlock, testCase.hostTransport ? &restartOfPlayed : nullptr);
    const auto afterPrepare = render (fresh, next, kBlock, testCase.hostTransport ? &restartOfFresh : nullptr);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* a = afterReset.getReadPointer (ch);
        const auto* b = afterPrepare.getReadPointer (ch);
        // Compares the bytes of each pair of floats, so that identical NaNs count as equal while
        // 0.0 and -0.0 do not.
        const auto firstDifference = std::mismatch (a, a + next.getNumSamples(), b,
                                                    [] (float x, float y) { return std::memcmp (&x, &y, sizeof (float)) == 0; });
        // When everything matches, the search stops at the end and the distance equals the sample
        // count. Otherwise the distance is the index of the first differing sample, which the
        // failure message then shows.
        EXPECT_EQ (firstDifference.first - a, next.getNumSamples()) << "channel " << ch << " differs first at that sample";
    }
    EXPECT_EQ (visualFields (played), visualFields (fresh));
}

// The lambda names the tests after the cases. GoogleTest requires such names to be unique and made
// of letters, digits or underscores, so a new case must not use spaces.
INSTANTIATE_TEST_SUITE_P (Processor, ResetPlaysLikeANewInstance,
                          ::testing::Values (ResetCase { "SyncedToTheHostTransport", 0.0f, true },
                                             ResetCase { "FreeRunning", 3.0f, false }),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace cindral
