/*
 * Checks a granular pitch shifter on its own and as a stage of the signal chain, using generated
 * sines, noise and silence. A shifter is prepared once and then fed in place through the
 * block-splitting helpers, so its ramps, grain phase and level follower carry over from one call
 * to the next. Several tests depend on that: they first bring a shifter into a known state, then
 * send a probe signal and compare outputs. Restart tests compare two shifters with different
 * pasts, the chain tests steer the stage through host positions, and the last test holds the
 * output against a sample-by-sample reference model.
 */
#include "engine/PitchShifter.h"
#include "engine/SignalChain.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cindral
{
namespace
{

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
// The loops over modes pass 0 up to this count minus one as the mode, so a further mode stays
// outside them until the count is raised.
constexpr int kNumModes = 4;

struct Controls
{
    float semitones;
    float blendPercent;
    int mode;
};

/** Runs channels of equal length through the shifter in host-sized blocks, controls set per block. */
void run (PitchShifter& shifter, std::vector<std::vector<float>*> channels, Controls controls, int blockSize = kBlock)
{
    const auto numSamples = (int) channels.front()->size();
    std::vector<float*> pointers;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block may be shorter than the rest: 8000 samples in blocks of 512 make 15 full
        // blocks and one of 320.
        const auto length = juce::jmin (blockSize, numSamples - start);
        pointers.clear();
        for (auto* channel : channels)
            pointers.push_back (channel->data() + start);

        shifter.setControls (controls.semitones, controls.blendPercent, controls.mode);
        shifter.process (juce::dsp::AudioBlock<float> (pointers.data(), pointers.size(), (size_t) length));
    }
}

// Takes the samples by value, so the caller's vector stays as it was and can be compared with the
// result. The shifter is taken by reference and keeps its state, which lets a test call this once
// to warm it up and again to measure.
std::vector<float> shifted (PitchShifter& shifter, std::vector<float> samples, Controls controls)
{
    run (shifter, { &samples }, controls);
    return samples;
}

PitchShifter preparedShifter (int numChannels = 1)
{
    PitchShifter shifter;
    shifter.prepare (kRate, kBlock, numChannels);
    return shifter;
}

TEST (PitchShifter, RatioFollowsSemitonesAndFreezesAtTwoOctavesDown)
{
    // From an octave down to two octaves down the expected ratio leaves the exponential curve: -18
    // st gives 0.25, halfway between 0.5 and 0, where 2^(-18/12) would give about 0.354. Below -24
    // st it stays at 0 and doesn't turn negative.
    struct Case { float semitones; float ratio; };
    const Case cases[] { { 12.0f, 2.0f }, { 0.0f, 1.0f }, { 7.0f, 1.4983071f }, { -12.0f, 0.5f },
                         { -18.0f, 0.25f }, { -24.0f, 0.0f }, { -30.0f, 0.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (PitchShifter::pitchRatio (c.semitones), c.ratio, 1.0e-6f) << c.semitones << " st";
}

TEST (PitchShifter, GrainLengthPerModeNeverBelowSixteenSamples)
{
    // The expected lengths are seconds times rate, for example 0.018 * 44100 = 793.8 and 0.09 *
    // 44100 = 3969. Mode 9 is out of range and must get the length of tight. Grit at 1000 Hz would
    // come to 6 samples, so there the floor of 16 applies.
    struct Case { int mode; double rate; float samples; };
    const Case cases[] { { PitchShifter::tight, 44100.0, 793.8f }, { PitchShifter::wide, 44100.0, 3969.0f },
                         { PitchShifter::tape, 44100.0, 3969.0f },  { PitchShifter::grit, 44100.0, 264.6f },
                         { 9, 44100.0, 793.8f },                    { PitchShifter::grit, 1000.0, 16.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (PitchShifter::grainLength (c.mode, c.rate), c.samples, 0.01f) << "mode " << c.mode << " at " << c.rate;
}

TEST (PitchShifter, OctaveShiftsMoveASineByAnOctaveInEveryMode)
{
    // Grit's 6 ms grain splices audibly: the tone splits into lines a grain rate (166.7 Hz)
    // apart around the shifted pitch, and the strongest of them may be a neighbour.
    struct Case { int mode; double audibleSpliceHz; };
    const Case cases[] { { PitchShifter::tight, 0.0 }, { PitchShifter::wide, 0.0 },
                         { PitchShifter::tape, 0.0 }, { PitchShifter::grit, 170.0 } };
    // Measuring starts half a second in, so the start-up ramps, 50 ms at the longest in the
    // reference model below, don't smear the spectrum.
    constexpr int kSettledAt = 22050;
    constexpr int kMeasured = 16384;

    for (const auto& c : cases)
    {
        for (const auto semitones : { 12.0f, -12.0f })
        {
            auto shifter = preparedShifter();
            const auto out = shifted (shifter, test::makeSine (440.0, kRate, kSettledAt + kMeasured), { semitones, 100.0f, c.mode });

            const auto expectedHz = semitones > 0.0f ? 880.0 : 220.0;
            // The larger tolerance wins: 2 % is 17.6 Hz at 880 Hz and 4.4 Hz at 220 Hz, while grit
            // gets 170 Hz in both directions, just over one grain rate.
            const auto toleranceHz = juce::jmax (0.02 * expectedHz, c.audibleSpliceHz);
            EXPECT_NEAR (test::dominantFrequencyHz (out.data() + kSettledAt, kMeasured, kRate), expectedHz, toleranceHz)
                << "mode " << c.mode << ", " << semitones << " st";
        }
    }
}

TEST (PitchShifter, NoShiftOrNoBlendReturnsTheInputExactly)
{
    // Two separate ways to be neutral: a shift within 0.005 st of zero at full blend, and a real
    // shift at zero blend. The comparison is exact, so even a rounding error from mixing in a
    // silent wet signal would fail.
    const Controls cases[] { { 0.0f, 100.0f, PitchShifter::tight }, { 0.005f, 100.0f, PitchShifter::tape },
                             { -0.005f, 100.0f, PitchShifter::grit }, { 12.0f, 0.0f, PitchShifter::wide },
                             { -24.0f, 0.0f, PitchShifter::tape } };

    for (const auto& controls : cases)
    {
        auto shifter = preparedShifter();
        const auto in = test::makeNoise (8000, 1);
        EXPECT_EQ (shifted (shifter, in, controls), in) << controls.semitones << " st, blend " << controls.blendPercent;
    }
}

TEST (PitchShifter, ReturningToZeroFadesOutWithinTwentyMilliseconds)
{
    // The first pass engages the shifter fully; its output is thrown away, since only the state it
    // leaves behind matters.
    auto shifter = preparedShifter();
    shifted (shifter, test::makeSine (440.0, kRate, 8192), { 12.0f, 100.0f, PitchShifter::tight });

    // 0.02 * 44100 is 882 samples, more than one block of 512, so the fade has to carry on across
    // a block boundary.
    const auto fadeSamples = (int) (0.02 * kRate);
    const auto in = test::makeSine (440.0, kRate, 4096);
    const auto out = shifted (shifter, in, { 0.0f, 100.0f, PitchShifter::tight });

    // The first sample must still differ, which shows a fade and not a hard switch; from sample
    // 882 on the output must equal the input bit for bit.
    EXPECT_NE (out.front(), in.front());
    EXPECT_TRUE (std::equal (out.begin() + fadeSamples, out.end(), in.begin() + fadeSamples));
}

TEST (PitchShifter, BlendMixesTheShiftedSignalAgainstTheInput)
{
    // Skips the blend's ramp, 882 samples in the reference model, during which the two shifters
    // don't yet stand at 100 and 50 percent.
    constexpr int kBlendSettledAt = 1024;
    const auto in = test::makeSine (440.0, kRate, 8192);

    // Two fresh shifters with the same input, pitch and mode go through the same grain phases, so
    // they differ only in blend and can be compared sample by sample.
    auto full = preparedShifter();
    auto half = preparedShifter();
    const auto shiftedOnly = shifted (full, in, { 7.0f, 100.0f, PitchShifter::tape });
    const auto stacked = shifted (half, in, { 7.0f, 50.0f, PitchShifter::tape });

    for (size_t i = kBlendSettledAt; i < in.size(); ++i)
        ASSERT_NEAR (stacked[i], 0.5f * (in[i] + shiftedOnly[i]), 1.0e-6f) << "sample " << i;
}

TEST (PitchShifter, TwoOctavesDownFreezesTheReadPosition)
{
    constexpr int kSettledAt = 22050;
    // 8820 samples are 0.2 s, exactly 400 cycles of 2000 Hz, so the tone is measured over whole
    // cycles.
    constexpr int kMeasured = 8820;
    constexpr double kToneHz = 2000.0;

    for (int mode = 0; mode < kNumModes; ++mode)
    {
        // At ratio 0 a tap's delay grows by one sample per sample, as fast as the write position
        // moves on, so it keeps reading the same spot in the buffer.
        auto shifter = preparedShifter();
        const auto in = test::makeSine (kToneHz, kRate, kSettledAt + kMeasured);
        const auto out = shifted (shifter, in, { -24.0f, 100.0f, mode });

        // Each tap holds one input sample for a whole grain, so nothing moves at the input's rate.
        const auto inputTone = test::toneAmplitude (in.data() + kSettledAt, kMeasured, kToneHz, kRate);
        const auto outputTone = test::toneAmplitude (out.data() + kSettledAt, kMeasured, kToneHz, kRate);
        EXPECT_LT (outputTone, 0.02 * inputTone) << "mode " << mode;
    }
}

TEST (PitchShifter, EveryModeStaysFiniteBoundedAndKeepsIdenticalChannelsIdentical)
{
    const float pitches[] { 12.0f, 7.0f, -5.0f, -12.0f, -18.0f, -24.0f };
    const int blockSizes[] { 1, 77, 512 };

    for (int mode = 0; mode < kNumModes; ++mode)
    {
        for (const auto pitch : pitches)
        {
            auto shifter = preparedShifter (2);
            auto left = test::makeNoise (30000, mode + 7, 1.0f);
            auto right = left;

            // The same shifter and buffers go through the three block sizes in turn. As the work
            // is done in place, each pass takes the output of the one before it as its input, and
            // the checks below look at the last result.
            for (const auto blockSize : blockSizes)
                run (shifter, { &left, &right }, { pitch, 100.0f, mode }, blockSize);

            // Compares magnitudes so that a negative peak counts too. Comparisons with NaN are
            // false, so a NaN could slip past this search; that is why finiteness is checked on
            // its own.
            const auto worst = std::max_element (left.begin(), left.end(),
                                                 [] (float a, float b) { return std::abs (a) < std::abs (b); });
            EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float s) { return std::isfinite (s); }));
            // Two constant-power taps at most sqrt 2 above the input, times the follower's ceiling of 4.
            EXPECT_LE (std::abs (*worst), 4.0f * std::sqrt (2.0f)) << "mode " << mode << ", " << pitch << " st";
            EXPECT_EQ (left, right) << "mode " << mode << ", " << pitch << " st";
        }
    }
}

/** Silence of different lengths leaves two shifters alike except for where their grain phase
    stands; a restart of the grain must make them produce the same output again. */
class GrainRestart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // At an octave up the phase moves by 1 / 3969 per sample in wide, so 321 extra samples put
        // the second shifter about 0.08 of a grain away from the first. Both runs outlast the
        // ramps, and silence leaves nothing else to tell them apart.
        shifted (first, std::vector<float> (5000), { 12.0f, 100.0f, PitchShifter::wide });
        shifted (second, std::vector<float> (5000 + 321), { 12.0f, 100.0f, PitchShifter::wide });
    }

    // Feeds both shifters the same sine and compares exactly. The call moves both of them on, so a
    // second call in one test would start from a different state.
    bool producesTheSameOutput (Controls controls)
    {
        const auto in = test::makeSine (440.0, kRate, 4096);
        return shifted (first, in, controls) == shifted (second, in, controls);
    }

    PitchShifter first = preparedShifter();
    PitchShifter second = preparedShifter();
};

// The counter-check for the two tests after it: if the phases already agreed here, those would
// pass without any restart taking place.
TEST_F (GrainRestart, PhaseDiffersWithoutARestart)
{
    EXPECT_FALSE (producesTheSameOutput ({ 12.0f, 100.0f, PitchShifter::wide }));
}

TEST_F (GrainRestart, TransportJumpRestartsTheGrain)
{
    first.resetOnTransportJump();
    second.resetOnTransportJump();
    EXPECT_TRUE (producesTheSameOutput ({ 12.0f, 100.0f, PitchShifter::wide }));
}

// The fixture ran in wide, so asking for tight is the change itself; nothing else resets the
// shifters.
TEST_F (GrainRestart, ModeChangeRestartsTheGrain)
{
    EXPECT_TRUE (producesTheSameOutput ({ 12.0f, 100.0f, PitchShifter::tight }));
}

TEST (PitchShifter, TransportJumpResetsTheLevelFollower)
{
    // A shifter that has followed a loud signal and one that has heard nothing differ only in
    // their level followers once their buffers hold silence again; a jump makes them alike.
    auto loud = preparedShifter();
    auto quiet = preparedShifter();
    const Controls controls { 12.0f, 100.0f, PitchShifter::tight };

    shifted (loud, test::makeSine (50.0, kRate, 44100, 1.0f), controls);
    // Long enough to flush the 8192 samples the reference model buffers, yet too short for the
    // follower to forget: at 0.0002 per sample its powers still stand at about 4 % after 16384
    // samples.
    shifted (loud, std::vector<float> (16384), controls);
    // Gets as many samples as the loud one in total, which leaves both grain phases at the same
    // place and the follower as the only difference.
    shifted (quiet, std::vector<float> (44100 + 16384), controls);

    const auto in = test::makeSine (440.0, kRate, 4096);
    // Processing changes a shifter, so the check without a jump runs on copies and the originals
    // keep their state for the jump below.
    auto loudWithoutJump = loud;
    auto quietWithoutJump = quiet;
    EXPECT_NE (shifted (loudWithoutJump, in, controls), shifted (quietWithoutJump, in, controls));

    loud.resetOnTransportJump();
    quiet.resetOnTransportJump();
    EXPECT_EQ (shifted (loud, in, controls), shifted (quiet, in, controls));
}

/** The signal chain with the pitch stage engaged and everything else as neutral as it gets. */
class PitchInChain : public ::testing::Test
{
protected:
    PitchInChain()
    {
        params.values[param::pitch] = 12.0f;
        params.values[param::pitchMode] = PitchShifter::wide;
        params.values[param::zovaz] = 0.0f;
        params.values[param::autoGain] = 0.0f;
    }

    /** Silence up to a given PPQ position, then one sine block at another position. */
    std::vector<float> runAfterSilence (int silentBlocks, double jumpToPpq)
    {
        SignalChain chain;
        chain.prepare (kRate, kBlock, 1, params);

        juce::AudioBuffer<float> buffer (1, kBlock);
        double ppq = 0.0;
        for (int b = 0; b < silentBlocks; ++b)
        {
            buffer.clear();
            chain.process (buffer, 1, params, positionAt (ppq));
            // At 120 BPM two quarter notes pass per second, so a block advances the position by
            // 512 / 44100 * 2, about 0.023. The silent blocks thus look like steady playback, and
            // only the last position is a jump.
            ppq += kBlock / kRate * 2.0;
        }

        const auto sine = test::makeSine (440.0, kRate, kBlock);
        buffer.copyFrom (0, 0, sine.data(), kBlock);
        chain.process (buffer, 1, params, positionAt (jumpToPpq));
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock };
    }

    /** Blocks of a sine, each told the same host position. */
    std::vector<float> runSineBlocks (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
    {
        SignalChain chain;
        chain.prepare (kRate, kBlock, 1, params);

        constexpr int numBlocks = 8;
        const auto sine = test::makeSine (440.0, kRate, kBlock * numBlocks);
        juce::AudioBuffer<float> buffer (1, kBlock * numBlocks);
        buffer.copyFrom (0, 0, sine.data(), buffer.getNumSamples());
        for (int b = 0; b < numBlocks; ++b)
        {
            // Refers to the samples of the larger buffer without copying them, so the chain writes
            // its output straight into the result.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 1, b * kBlock, kBlock);
            chain.process (block, 1, params, position);
        }
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    static juce::Optional<juce::AudioPlayHead::PositionInfo> positionAt (double ppq)
    {
        juce::AudioPlayHead::PositionInfo position;
        position.setIsPlaying (true);
        position.setBpm (120.0);
        position.setPpqPosition (ppq);
        return position;
    }

    BlockParameters params = BlockParameters::defaults();
};

TEST_F (PitchInChain, BackwardTransportJumpRestartsTheGrain)
{
    // Position 0 lies behind the roughly 0.16 or 0.19 last reported during the silence, so both
    // chains see a step back.
    const auto afterEight = runAfterSilence (8, 0.0);
    const auto afterNine = runAfterSilence (9, 0.0);

    for (int i = 0; i < kBlock; ++i)
        ASSERT_NEAR (afterEight[(size_t) i], afterNine[(size_t) i], 1.0e-6f) << "sample " << i;
}

TEST_F (PitchInChain, ForwardTransportMoveKeepsTheGrainRunning)
{
    const auto afterEight = runAfterSilence (8, 100.0);
    const auto afterNine = runAfterSilence (9, 100.0);

    float largestDifference = 0.0f;
    for (int i = 0; i < kBlock; ++i)
        largestDifference = juce::jmax (largestDifference, std::abs (afterEight[(size_t) i] - afterNine[(size_t) i]));
    // Asks for a clear difference, well above the 1.0e-6 that the backward case tolerates, so that
    // rounding can't pass for a grain that kept running.
    EXPECT_GT (largestDifference, 0.01f);
}

// A stopped host reports the same position block after block. That is no jump back: a grain
// restarted at every block would chop the shifted sound at the block rate.
TEST_F (PitchInChain, TransportStandingStillKeepsTheGrainRunning)
{
    auto stopped = positionAt (4.0);
    stopped->setIsPlaying (false);

    // An empty position can't signal a jump, so it serves as the undisturbed run that the standing
    // transport must match exactly.
    EXPECT_EQ (runSineBlocks (stopped), runSineBlocks ({}));
}

/** The stage as designed, for one channel, sample by sample: two taps half a grain apart and
    crossfaded, Tape's drift and output smoothing, and the level follower. */
class ReferenceShifter
{
public:
    struct Character
    {
        float grainSeconds, crossfadeExponent, driftDepth, smoothing;
    };

    ReferenceShifter (Character c, float semitones) : character (c), buffer (8192, 0.0f)
    {
        // reset() sets the ramp length and snaps to the current target, so it must come before the
        // targets are set. Engage and blend then climb from 0 over 882 samples and the ratio from
        // 1 over 2205.
        engage.reset (kRate, 0.02);
        blend.reset (kRate, 0.02);
        ratio.reset (kRate, 0.05);
        ratio.setCurrentAndTargetValue (1.0f);

        engage.setTargetValue (1.0f);
        blend.setTargetValue (1.0f);
        ratio.setTargetValue (std::exp2 (semitones / 12.0f));
    }

    // The order of steps matters: the input is stored before the taps read, so a delay of 0
    // returns the current sample, and the follower is updated before its gain is applied to that
    // same sample.
    float next (float x)
    {
        buffer[(size_t) writeIndex] = x;
        // Both ramps rise together from 0, so the wet share grows as a square: halfway through, at
        // 441 samples, it is 0.5 * 0.5 = 0.25.
        const auto wet = engage.getNextValue() * blend.getNextValue();
        const auto r = ratio.getNextValue() * (1.0f + character.driftDepth * std::sin (twoPi * wowPhase));

        const auto grain = juce::jmax (16.0f, (float) (character.grainSeconds * kRate));
        // The phase, scaled by the grain, is the tap's delay. At ratio 2 the delay shrinks by one
        // sample per sample, so the tap reads two samples ahead for each one put out; at ratio 1
        // it stands still.
        phase = fractionOf (phase - (r - 1.0f) / grain);
        const auto otherPhase = phase >= 0.5f ? phase - 0.5f : phase + 0.5f;

        // Each tap jumps by a whole grain when its own phase wraps, and its gain is 0 at that
        // point: sin at phase 0 for one, cos at phase 0.5 for the other. The squares of the two
        // add up to 1. The clamp keeps rounding from handing pow() a negative base, which would
        // give NaN.
        auto g1 = juce::jmax (0.0f, std::sin (pi * phase));
        auto g2 = std::abs (std::cos (pi * phase));
        if (character.crossfadeExponent < 1.0f)
        {
            // An exponent below 1 lifts the quieter tap, and the division restores constant power.
            // At phase 0.1 with 0.45, the gains 0.31 and 0.95 become 0.59 and 0.98, and after
            // dividing by 1.14 they are 0.52 and 0.86.
            g1 = std::pow (g1, character.crossfadeExponent);
            g2 = std::pow (g2, character.crossfadeExponent);
            const auto norm = juce::jmax (std::sqrt (g1 * g1 + g2 * g2), 1.0e-6f);
            g1 /= norm;
            g2 /= norm;
        }

        auto y = g2 * tap (otherPhase * grain) + g1 * tap (phase * grain);
        if (character.smoothing > 0.0f)
        {
            y = smoothed + character.smoothing * (y - smoothed);
            smoothed = y;
        }

        // The output power is taken before the level gain is applied, so the follower doesn't
        // react to its own correction.
        inPower += (x * x - inPower) * 0.0002f;
        outPower += (y * y - outPower) * 0.0002f;
        // In near silence the gain holds its last value, which also keeps the ratio from dividing
        // by zero.
        if (inPower > 1.0e-10f && outPower > 1.0e-10f)
            levelGain += (juce::jlimit (0.5f, 4.0f, followerTarget()) - levelGain) * 0.00005f;

        wowPhase = fractionOf (wowPhase + 0.6f / (float) kRate);
        writeIndex = (writeIndex + 1) & mask;
        return x + wet * (y * levelGain - x);
    }

    /** The gain that would bring the shifted signal to the input's level, before the clamp. */
    float followerTarget() const { return std::sqrt (inPower / outPower); }

private:
    static float fractionOf (float x) { return x - std::floor (x); }

    // Interpolates linearly between two neighbouring samples: a delay of 2.25 gives three quarters
    // of the sample 2 back and one quarter of the one 3 back.
    float tap (float delay) const
    {
        const auto whole = (int) delay;
        // The mask wraps negative indices as well, -1 becoming 8191. It needs a power of two as
        // buffer size, and the buffer must hold the longest grain plus one sample, here 3969 + 1.
        const auto newer = buffer[(size_t) ((writeIndex - whole) & mask)];
        const auto older = buffer[(size_t) ((writeIndex - whole - 1) & mask)];
        return newer + (delay - (float) whole) * (older - newer);
    }

    static constexpr float pi = juce::MathConstants<float>::pi, twoPi = juce::MathConstants<float>::twoPi;
    static constexpr int mask = 8191;

    Character character;
    std::vector<float> buffer;
    int writeIndex = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> engage, blend, ratio;
    float phase = 0.0f, wowPhase = 0.0f, smoothed = 0.0f;
    float inPower = 0.0f, outPower = 0.0f, levelGain = 1.0f;
};

TEST (PitchShifter, TapeGritAndTheLevelFollowerShapeTheShiftAsDesigned)
{
    // Tape drifts the ratio by 0.35 % at 0.6 Hz and smooths its output by 0.4; Grit's taps fade
    // at the power 0.45, kept at constant power. The follower's powers move by 0.0002 a sample,
    // its gain by 0.00005 towards their ratio held to 0.5..4. An octave up, a tone at a
    // quarter of the sample rate comes out at Nyquist, where Tape's smoothing passes a quarter.
    const ReferenceShifter::Character tape { 0.09f, 1.0f, 0.0035f, 0.4f }, grit { 0.006f, 0.45f, 0.0f, 0.0f };
    struct Case
    {
        const char* name;
        int mode;
        ReferenceShifter::Character character;
        float semitones;
        std::vector<float> input;
        bool endsAtTheCeiling = false;
    };
    // Two seconds let Tape's 0.6 Hz drift run through more than a full cycle. The ceiling case
    // gets three, 132300 samples against the gain's time constant of 20000, so the gain can climb
    // from 1 to nearly 4.
    const Case cases[] { { "Tape", PitchShifter::tape, tape, 12.0f, test::makeSine (440.0, kRate, 2 * (int) kRate) },
                         { "Grit", PitchShifter::grit, grit, 7.0f, test::makeNoise ((int) kRate, 5) },
                         { "Tape at its follower's ceiling", PitchShifter::tape, tape, 12.0f,
                           test::makeSine (kRate / 4.0, kRate, 3 * (int) kRate), true } };

    for (const auto& c : cases)
    {
        auto shifter = preparedShifter();
        const auto out = shifted (shifter, c.input, { c.semitones, 100.0f, c.mode });

        // Made anew for each case, like the shifter, so both begin with empty buffers and phase 0.
        ReferenceShifter reference (c.character, c.semitones);
        std::vector<float> expected;
        for (const auto x : c.input)
            expected.push_back (reference.next (x));

        // Finds the first sample that is off by more than 1.0e-4. A single position says more than
        // a whole-vector comparison: an early one points at the ramps or taps, a late one at slow
        // drift in the follower.
        const auto firstOff = std::mismatch (out.begin(), out.end(), expected.begin(),
                                             [] (float a, float b) { return std::abs (a - b) <= 1.0e-4f; }).first;
        EXPECT_EQ (firstOff, out.end()) << c.name << ", first off at sample " << std::distance (out.begin(), firstOff);

        if (c.endsAtTheCeiling)
            EXPECT_GT (reference.followerTarget(), 4.0f) << "the follower must be held at its ceiling for this case to mean anything";
    }
}

} // namespace
} // namespace cindral
