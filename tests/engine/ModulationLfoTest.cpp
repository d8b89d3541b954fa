/*
 * Checks the LFO at three levels: its phase as it follows a host position, its static waveform and
 * destination formulas, and its effect inside a whole SignalChain. The phase tests call follow
 * with the host's position at the start of a block and then advance by the block's samples, and
 * read the phase at both ends. The formula tests need no LFO object. The chain tests set
 * parameters in a ChainFixture and read either the output level or the published visual state. At
 * 48 kHz and the usual 120 BPM, 6000 samples are an eighth of a second, or a quarter of a beat.
 */
#include "engine/ModulationLfo.h"
#include "engine/SignalChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace cindral
{
namespace
{

using Lfo = ModulationLfo;
using HostPosition = juce::Optional<juce::AudioPlayHead::PositionInfo>;

constexpr double kRate = 48000.0;
constexpr int kQuarterSecond = 12000;
constexpr int kEighthSecond = 6000;
// Phases are counted in cycles, so this is a hundred-thousandth of a cycle.
constexpr float kPhaseTolerance = 1.0e-5f;
// This and kEightBars are indices into the LFO's rate list, not lengths in beats.
constexpr int kQuarterNote = 5;
constexpr int kEightBars = 0;

HostPosition hostAt (double ppq, bool playing, double bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (bpm);
    info.setPpqPosition (ppq);
    info.setIsPlaying (playing);
    return info;
}

// An empty position stands for a host that reports nothing, in contrast to one that reports a
// stopped transport.
const HostPosition noHost;

Lfo::Settings synced (int rateIndex, int division, int shape = Lfo::sine, bool retrigger = false)
{
    Lfo::Settings s;
    s.rateIndex = rateIndex;
    s.division = division;
    s.shape = shape;
    s.retrigger = retrigger;
    return s;
}

Lfo::Settings freeAt (float hz, bool retrigger = false)
{
    // The rate index still needs a value here, but freeRunning makes freeRateHz set the speed.
    auto s = synced (kQuarterNote, Lfo::freeRunning, Lfo::sine, retrigger);
    s.freeRateHz = hz;
    return s;
}

// The order matters: follow fixes where the block starts, and advance moves on from there.
// Afterwards the start getters describe the block's first sample and the end getters the point
// just past its last.
void step (Lfo& lfo, const HostPosition& position, int numSamples)
{
    lfo.follow (position);
    lfo.advance (numSamples);
}

Lfo preparedLfo (const Lfo::Settings& settings)
{
    Lfo lfo;
    lfo.prepare (kRate);
    lfo.setSettings (settings);
    return lfo;
}

// At 120 BPM a quarter note lasts half a second, hence 2 Hz; a triplet runs 3/2 as fast and a
// dotted note 2/3 as fast. Eight bars are 32 beats, which at 2 beats a second gives 2/32 Hz.
TEST (ModulationLfo, SyncedRatesFollowTheHostTempoAndBarGrid)
{
    struct Case { int rateIndex; int division; double hz; };
    const Case cases[] {
        { kQuarterNote, Lfo::straight, 2.0 },
        { kQuarterNote, Lfo::triplet,  3.0 },
        { kQuarterNote, Lfo::dotted,   4.0 / 3.0 },
        { kEightBars,   Lfo::straight, 2.0 / 32.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "rate " << c.rateIndex << " division " << c.division);
        auto lfo = preparedLfo (synced (c.rateIndex, c.division));

        step (lfo, hostAt (0.0, true), kQuarterSecond);
        EXPECT_NEAR (lfo.getPhaseStart(), 0.0f, kPhaseTolerance);
        // A quarter of a second at 2 Hz ends at phase 0.5, at 3 Hz at 0.75; no case reaches 1, so
        // no wrap needs handling.
        EXPECT_NEAR (lfo.getPhaseEnd(), c.hz * 0.25, kPhaseTolerance);

        // Half a cycle lasts 0.5 / hz seconds, which at 2 beats a second is 1 / hz beats: 0.5 for
        // the quarter note, 16 for eight bars. The jump there shows that the phase comes from the
        // position and not from the samples run so far.
        const auto beatsPerHalfCycle = 1.0 / c.hz; // 2 beats a second at 120 BPM
        step (lfo, hostAt (beatsPerHalfCycle, true), 1);
        EXPECT_NEAR (lfo.getPhaseStart(), 0.5f, kPhaseTolerance);
    }
}

// The host's position is taken once per block; a block cut into runs of any length ends where
// one run over the whole block ends.
TEST (ModulationLfo, RunsOfAnyLengthEndWhereOneRunOverTheBlockEnds)
{
    constexpr int kBlockLength = 4096;
    for (const auto& settings : { synced (kQuarterNote, Lfo::straight, Lfo::square), freeAt (3.3f) })
    {
        auto whole = preparedLfo (settings);
        step (whole, hostAt (1.25, true), kBlockLength);

        // Neither 5 nor 27 divides 4096, so those cuts finish with a shorter run of 1 and 19
        // samples. follow is called once per block, before the first run, as a second call would
        // put the phase back to the block's start.
        for (const auto runLength : { 1, 5, 27, 32 })
        {
            auto cut = preparedLfo (settings);
            cut.follow (hostAt (1.25, true));
            for (int done = 0; done < kBlockLength; done += runLength)
                cut.advance (std::min (runLength, kBlockLength - done));

            EXPECT_NEAR (cut.getPhaseEnd(), whole.getPhaseEnd(), kPhaseTolerance) << "runs of " << runLength;
            EXPECT_EQ (cut.getValueEnd(), whole.getValueEnd()) << "runs of " << runLength;
        }
    }
}

TEST (ModulationLfo, WithoutHostPositionRunsOnItsOwnBeatCounterAt120Bpm)
{
    auto lfo = preparedLfo (synced (kQuarterNote, Lfo::straight));

    // Each block adds a quarter of a beat, so the ends go 0.25, 0.5, 0.75, 0, 0.25, 0.5, and six
    // blocks take the counter past a wrap.
    for (int block = 0; block < 6; ++block)
    {
        step (lfo, noHost, kEighthSecond);
        EXPECT_NEAR (lfo.getPhaseStart(), std::fmod (0.25 * block, 1.0), kPhaseTolerance) << "block " << block;
        EXPECT_NEAR (lfo.getPhaseEnd(), std::fmod (0.25 * (block + 1), 1.0), kPhaseTolerance) << "block " << block;
    }

    // Preparing again puts the beat counter back to 0.
    lfo.prepare (kRate);
    step (lfo, noHost, kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.0f, kPhaseTolerance);

    // A host may give a tempo without a position. The LFO then keeps its own counter, at 0.25
    // after the last block, but moves it at the host's tempo: an eighth of a second at 60 BPM adds
    // 0.125 beats.
    juce::AudioPlayHead::PositionInfo tempoOnly;
    tempoOnly.setBpm (60.0);
    step (lfo, tempoOnly, kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.25f, kPhaseTolerance);
    EXPECT_NEAR (lfo.getPhaseEnd(), 0.375f, kPhaseTolerance);
}

TEST (ModulationLfo, RetriggerAnchorsCyclesAtTransportStart)
{
    auto lfo = preparedLfo (synced (kQuarterNote, Lfo::straight, Lfo::sine, true));

    // While the transport is stopped the phase stays on the host's grid, so beat 3.3 gives 0.3.
    step (lfo, hostAt (3.3, false), kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.3f, kPhaseTolerance);

    // The change from stopped to playing makes 3.3 the new origin, and the following block at 3.55
    // therefore reads 0.25 instead of 0.55.
    step (lfo, hostAt (3.3, true), kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.0f, kPhaseTolerance);
    step (lfo, hostAt (3.55, true), kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.25f, kPhaseTolerance);

    // A second start must move the origin again. Measured from the old one, 10.7 would give 7.4
    // beats and a phase of 0.4.
    step (lfo, hostAt (3.8, false), kEighthSecond);
    step (lfo, hostAt (10.7, true), kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.0f, kPhaseTolerance);
}

TEST (ModulationLfo, RetriggerSwitchedOnWhilePlayingWaitsForTheNextStart)
{
    auto lfo = preparedLfo (synced (kQuarterNote, Lfo::straight));
    step (lfo, hostAt (1.3, true), kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.3f, kPhaseTolerance);

    // Turning retrigger on must not make a running LFO jump: with no change from stopped to
    // playing there is no new origin, and beat 1.6 still reads 0.6.
    lfo.setSettings (synced (kQuarterNote, Lfo::straight, Lfo::sine, true));
    step (lfo, hostAt (1.6, true), kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.6f, kPhaseTolerance);

    // The stopped block is what makes the next one count as a start; on the bar grid, beat 2.45
    // would read 0.45.
    step (lfo, hostAt (1.85, false), kEighthSecond);
    step (lfo, hostAt (2.45, true), kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.0f, kPhaseTolerance);
}

TEST (ModulationLfo, FreeModeKeepsRunningWhileStoppedAndRetriggersOnStart)
{
    auto lfo = preparedLfo (freeAt (2.0f, true));

    // Neither a stopped transport nor a missing host holds up the free rate: at 2 Hz each block
    // adds a quarter cycle, so the second one runs from 0.25 to 0.5.
    step (lfo, hostAt (0.0, false), kEighthSecond);
    step (lfo, noHost, kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.25f, kPhaseTolerance);
    EXPECT_NEAR (lfo.getPhaseEnd(), 0.5f, kPhaseTolerance);

    // The start resets the phase to 0, whatever the host's beat is.
    step (lfo, hostAt (7.1, true), kEighthSecond);
    EXPECT_NEAR (lfo.getPhaseStart(), 0.0f, kPhaseTolerance);
    EXPECT_NEAR (lfo.getPhaseEnd(), 0.25f, kPhaseTolerance);
}

TEST (ModulationLfo, WaveformsHitTheirKeyPoints)
{
    struct Case { int shape; float phase; float expected; };
    // Sine and triangle start at 0 and rise, while the saws and the square start at an extreme.
    // The square is already low at exactly 0.5. Shape numbers 6 and -1 give 0, where the sine
    // would give 1.
    const Case cases[] {
        { Lfo::sine, 0.0f, 0.0f },        { Lfo::sine, 0.25f, 1.0f },       { Lfo::sine, 0.75f, -1.0f },
        { Lfo::triangle, 0.0f, 0.0f },    { Lfo::triangle, 0.125f, 0.5f },  { Lfo::triangle, 0.25f, 1.0f },
        { Lfo::triangle, 0.5f, 0.0f },    { Lfo::triangle, 0.75f, -1.0f },  { Lfo::triangle, 0.875f, -0.5f },
        { Lfo::sawUp, 0.0f, -1.0f },      { Lfo::sawUp, 0.5f, 0.0f },       { Lfo::sawUp, 0.75f, 0.5f },
        { Lfo::sawDown, 0.0f, 1.0f },     { Lfo::sawDown, 0.5f, 0.0f },     { Lfo::sawDown, 0.75f, -0.5f },
        { Lfo::square, 0.0f, 1.0f },      { Lfo::square, 0.499f, 1.0f },    { Lfo::square, 0.5f, -1.0f },
        { Lfo::square, 0.99f, -1.0f },    { 6, 0.25f, 0.0f },               { -1, 0.25f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Lfo::waveform (c.shape, c.phase, 3), c.expected, 1.0e-6f)
            << "shape " << c.shape << " phase " << c.phase;
}

TEST (ModulationLfo, SampleAndHoldIsAPureFunctionOfTheCycleIndex)
{
    struct Case { juce::int64 cycle; float expected; };
    // These values are compared exactly, so a change to the generator shows up here. The last row
    // gives the same result as cycle 1, so a cycle index and that index plus 2^32 share a value
    // there.
    const Case golden[] {
        { 0, -1.0f }, { 1, -0.8469197750091553f }, { 2, 0.9534964561462402f },
        { 12345, -0.08829092979431152f }, { -1, -0.9685612916946411f }, { (juce::int64 (1) << 32) + 1, -0.8469197750091553f },
    };
    for (const auto& c : golden)
        EXPECT_EQ (Lfo::waveform (Lfo::sampleAndHold, 0.3f, c.cycle), c.expected) << "cycle " << c.cycle;

    // Negative cycles are included, and two phases of one cycle must give the same value, since it
    // is held for the whole cycle.
    for (juce::int64 cycle = -500; cycle < 500; ++cycle)
    {
        const auto value = Lfo::waveform (Lfo::sampleAndHold, 0.0f, cycle);
        EXPECT_GE (value, -1.0f);
        EXPECT_LE (value, 1.0f);
        EXPECT_EQ (Lfo::waveform (Lfo::sampleAndHold, 0.9f, cycle), value);
    }

    // Half-beat steps read each quarter-note cycle twice, at phases 0 and 0.5. The second pass
    // jumps back from beat 11.5 to 4 and must find the same values, so playing a passage again
    // sounds the same.
    auto lfo = preparedLfo (synced (kQuarterNote, Lfo::straight, Lfo::sampleAndHold));
    std::vector<float> firstPass, replay;
    for (auto* pass : { &firstPass, &replay })
        for (double ppq = 4.0; ppq < 12.0; ppq += 0.5)
        {
            step (lfo, hostAt (ppq, true), 64);
            pass->push_back (lfo.getValueStart());
        }
    EXPECT_EQ (firstPass, replay);
}

// Volume only cuts: the loss is 18 dB times depth times (1 - value) / 2, so value 0 at full depth
// gives -9 dB. Frequency moves by up to two octaves either way, and 0.5 at depth 0.5 is half an
// octave, a factor of sqrt (2). Pan is value times depth, held within -1 to 1.
TEST (ModulationLfo, DestinationLaws)
{
    const auto minus18Db = juce::Decibels::decibelsToGain (-18.0f);
    EXPECT_NEAR (Lfo::volumeGain (-1.0f, 1.0f), minus18Db, 1.0e-6f);
    EXPECT_NEAR (Lfo::volumeGain (1.0f, 1.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (Lfo::volumeGain (-1.0f, 0.5f), juce::Decibels::decibelsToGain (-9.0f), 1.0e-6f);
    EXPECT_NEAR (Lfo::volumeGain (0.0f, 1.0f), juce::Decibels::decibelsToGain (-9.0f), 1.0e-6f);

    EXPECT_NEAR (Lfo::frequencyFactor (1.0f, 1.0f), 4.0f, 1.0e-5f);
    EXPECT_NEAR (Lfo::frequencyFactor (-1.0f, 1.0f), 0.25f, 1.0e-6f);
    EXPECT_NEAR (Lfo::frequencyFactor (0.5f, 0.5f), std::sqrt (2.0f), 1.0e-6f);

    EXPECT_FLOAT_EQ (Lfo::panPosition (1.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (Lfo::panPosition (-1.0f, 0.5f), -0.5f);
    EXPECT_FLOAT_EQ (Lfo::panPosition (-1.0f, 2.0f), -1.0f);

    // Like volume, this one only lowers: 0.8 at value -1 and depth 0.5 loses half and gives 0.4.
    EXPECT_FLOAT_EQ (Lfo::modulateZovaz (0.8f, 1.0f, 1.0f), 0.8f);
    EXPECT_FLOAT_EQ (Lfo::modulateZovaz (0.8f, -1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ (Lfo::modulateZovaz (0.8f, -1.0f, 0.5f), 0.4f);
}

// Every sample starts at 1, so what is read back after a call is the gain that was applied. A
// block from block() points into the buffer and must not outlive the fixture.
struct BlockFixture
{
    BlockFixture (int numChannels, int numSamples) : buffer (numChannels, numSamples)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, numSamples);
    }

    juce::dsp::AudioBlock<float> block() { return juce::dsp::AudioBlock<float> (buffer); }
    float at (int ch, int i) const { return buffer.getSample (ch, i); }

    juce::AudioBuffer<float> buffer;
};

TEST (ModulationLfo, VolumeRampsLinearlyOnEveryChannel)
{
    BlockFixture fixture (3, 5);
    Lfo::applyVolume (fixture.block(), 1.0f, 0.5f);

    // Both end values are reached: five samples have four steps between them, so each is (0.5 - 1)
    // / 4 = -0.125.
    const float expected[] { 1.0f, 0.875f, 0.75f, 0.625f, 0.5f };
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ (fixture.at (ch, i), expected[i]) << "channel " << ch << " sample " << i;

    // A single sample has no step to divide by and takes the start value.
    BlockFixture single (1, 1);
    Lfo::applyVolume (single.block(), 0.25f, 0.5f);
    EXPECT_FLOAT_EQ (single.at (0, 0), 0.25f);
}

TEST (ModulationLfo, PanIsConstantPowerOnTheFirstTwoChannels)
{
    BlockFixture right (3, 4);
    // Full right silences the left and raises the right to sqrt (2), which keeps the summed power
    // at 2; a third channel stays as it was.
    Lfo::applyPan (right.block(), 1.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (right.at (0, i), 0.0f, 1.0e-6f);
        EXPECT_NEAR (right.at (1, i), std::sqrt (2.0f), 1.0e-6f);
        EXPECT_EQ (right.at (2, i), 1.0f);
    }

    // The middle of the three samples is the centre position, where both gains are 1.
    BlockFixture sweep (2, 3);
    Lfo::applyPan (sweep.block(), -1.0f, 1.0f);
    EXPECT_NEAR (sweep.at (0, 0), std::sqrt (2.0f), 1.0e-6f);
    EXPECT_NEAR (sweep.at (1, 0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (sweep.at (0, 1), 1.0f, 1.0e-6f);
    EXPECT_NEAR (sweep.at (1, 1), 1.0f, 1.0e-6f);

    BlockFixture mono (1, 4);
    Lfo::applyPan (mono.block(), 1.0f, 1.0f);
    EXPECT_EQ (mono.at (0, 2), 1.0f);
}

TEST (ModulationLfo, DivisionSuffixes)
{
    EXPECT_EQ (Lfo::divisionSuffix (Lfo::straight), "");
    EXPECT_EQ (Lfo::divisionSuffix (Lfo::triplet), "T");
    EXPECT_EQ (Lfo::divisionSuffix (Lfo::dotted), ".");
    EXPECT_EQ (Lfo::divisionSuffix (Lfo::freeRunning), "");
}

// Runs a complete chain on a tone that continues from block to block. Two fixtures given the same
// calls get the same input, so their outputs can be compared directly.
struct ChainFixture
{
    static constexpr int kBlock = 512;

    explicit ChainFixture (const BlockParameters& parameters, int numChannels = 2)
        : params (parameters), channels (numChannels), buffer (numChannels, kBlock)
    {
        chain.prepare (kRate, kBlock, channels, params);
    }

    // Only settings the LFO tests depend on are replaced. The LFO's destinations keep their
    // defaults until a test switches one on.
    static BlockParameters quietDefaults()
    {
        auto p = BlockParameters::defaults();
        p.values[param::zovaz] = 0.0f;
        p.values[param::autoGain] = 0.0f;
        p.values[param::lfoRetrig] = 0.0f;
        p.values[param::lfoShape] = (float) Lfo::square;
        p.values[param::lfoDiv] = (float) Lfo::straight;
        p.values[param::lfoRate] = (float) kQuarterNote;
        return p;
    }

    /** Processes the next block of a quiet sine and returns its output RMS. */
    float process (const HostPosition& position)
    {
        // The buffer still holds the previous output, so the input is written afresh. sampleCount
        // keeps the phase continuous, as a jump would add energy of its own to the measured level.
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < kBlock; ++i)
                buffer.setSample (ch, i, 0.05f * std::sin (0.05f * (float) (sampleCount + i)));
        sampleCount += kBlock;

        chain.process (buffer, channels, params, position);
        return buffer.getRMSLevel (0, 0, kBlock);
    }

    SignalChain chain;
    BlockParameters params;
    int channels;
    juce::AudioBuffer<float> buffer;
    int sampleCount = 0;
};

TEST (ModulationLfoInChain, SquareVolumeAtFullDepthCutsTheNegativeHalfBy18Db)
{
    ChainFixture plain (ChainFixture::quietDefaults());
    auto modulated = ChainFixture::quietDefaults();
    modulated.values[param::lfoVolOn] = 1.0f;
    modulated.values[param::lfoVolDepth] = 100.0f;
    ChainFixture tremolo (modulated);

    // A block is 512 / 48000 * 2 = 0.021 cycles long, so one starting at beat 0 or 0.5 stays
    // within one half of the square.
    struct Case { double ppq; float expectedDb; };
    for (const auto c : { Case { 0.0, 0.0f }, Case { 0.5, -18.0f } })
    {
        // Dividing by an unmodulated chain with the same input and positions cancels what the rest
        // of the chain does to the level.
        const auto reference = plain.process (hostAt (c.ppq, true));
        const auto cut = tremolo.process (hostAt (c.ppq, true));
        ASSERT_GT (reference, 1.0e-3f);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (cut / reference), c.expectedDb, 0.01f) << "ppq " << c.ppq;
    }
}

TEST (ModulationLfoInChain, PublishesPanAtBlockStartAndPhaseAtBlockEnd)
{
    // A rising saw: its value at the block's start differs from its value anywhere later in the
    // block, as the chain runs it cell by cell.
    constexpr int kSawUp = 2;
    auto params = ChainFixture::quietDefaults();
    params.values[param::lfoPanOn] = 1.0f;
    params.values[param::lfoPanDepth] = 100.0f;
    params.values[param::lfoShape] = (float) kSawUp;
    // 0.5 + 0.0213 = 0.5213: the start phase plus the block's length in cycles at 2 Hz.
    const auto phaseEnd = 0.5f + (float) ChainFixture::kBlock / (float) kRate * 2.0f;

    ChainFixture stereo (params);
    stereo.process (hostAt (0.5, true));
    const auto& visual = stereo.chain.getVisualState();
    // The saw is 0 at phase 0.5 but 0.043 at the block's end, so the check can tell the two
    // moments apart.
    EXPECT_FLOAT_EQ (visual.lfoPan.load(), ModulationLfo::panPosition (ModulationLfo::waveform (kSawUp, 0.5f, 0), 1.0f));
    EXPECT_NEAR (visual.lfoPhase.load(), phaseEnd, kPhaseTolerance);

    // Pan needs two channels, so a mono chain publishes 0, yet the phase keeps moving.
    ChainFixture mono (params, 1);
    mono.process (hostAt (0.5, true));
    EXPECT_EQ (mono.chain.getVisualState().lfoPan.load(), 0.0f);
    EXPECT_NEAR (mono.chain.getVisualState().lfoPhase.load(), phaseEnd, kPhaseTolerance);
}

TEST (ModulationLfoInChain, FreeRateIsLimitedTo0001To200Hz)
{
    struct Case { float parameterHz; double effectiveHz; };
    const Case cases[] { { 0.0001f, 0.001 }, { 0.001f, 0.001 }, { 7.0f, 7.0 }, { 200.0f, 200.0 }, { 500.0f, 200.0 } };

    for (const auto& c : cases)
    {
        auto params = ChainFixture::quietDefaults();
        params.values[param::lfoDiv] = (float) Lfo::freeRunning;
        params.values[param::lfoRateHz] = c.parameterHz;
        ChainFixture fixture (params);
        fixture.process (noHost);

        // Whole cycles are dropped: 200 Hz gives 2.1333, so 0.1333 is expected, where an unlimited
        // 500 Hz would give 0.3333. The tolerance is tighter than kPhaseTolerance because 0.0001
        // and 0.001 Hz end less than 1e-5 cycles apart.
        const auto cycles = ChainFixture::kBlock / kRate * c.effectiveHz;
        EXPECT_NEAR (fixture.chain.getVisualState().lfoPhase.load(), cycles - std::floor (cycles), 1.0e-7)
            << "lfoRateHz " << c.parameterHz;
    }
}

} // namespace
} // namespace cindral
