/*
 * Tests the stages that shape and measure the output: low cut, stereo width with bass mono,
 * loudness metering, automatic gain and the final clipper. Most tests synthesise a tone or seeded
 * noise, run it through a stage in blocks of 512 samples with inBlocks, and compare the result
 * with a formula or an untouched copy. Levels are read from the second half of a buffer, after
 * filters have settled. Tests that loop over cases prepare the stage again for each one, so that
 * filter states, ramps and averages do not carry over.
 */
#include "engine/AutoGain.h"
#include "engine/LoudnessMeter.h"
#include "engine/LowCutFilter.h"
#include "engine/SafetyClipper.h"
#include "engine/StereoStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cindral
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

using Block = juce::dsp::AudioBlock<float>;

// firstSample is the position in a longer tone: passing the count of samples already made lets
// separate buffers join without a jump in phase.
void fillSine (juce::AudioBuffer<float>& buffer, int channel, float amplitude, double hz, double rate,
               int firstSample = 0)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz
                                                                    * (double) (firstSample + i) / rate));
}

/** RMS level in dB of a channel's last whole periods of a tone, relative to a sine of amplitude 1. */
double toneLevelDb (const juce::AudioBuffer<float>& buffer, int channel, double hz, double rate)
{
    // Looks at no more than the second half of the buffer, cut down to whole periods so that a
    // partial one does not bias the mean. For 5 Hz in 96000 samples the period is 9600, and the
    // last 48000 samples hold five of them. The buffer must be at least two periods long, or the
    // length would be 0.
    const auto period = rate / hz;
    const auto length = (int) std::round (std::floor ((double) buffer.getNumSamples() / 2.0 / period) * period);
    const auto* data = buffer.getReadPointer (channel);

    double sum = 0.0;
    for (int i = buffer.getNumSamples() - length; i < buffer.getNumSamples(); ++i)
        sum += (double) data[i] * (double) data[i];
    // A sine of amplitude 1 has a mean square of 0.5, so the factor 2 makes it read 0 dB.
    return 10.0 * std::log10 (2.0 * sum / length);
}

/** Runs a whole buffer through a stage in host-sized blocks. */
template <typename ProcessBlock>
void inBlocks (juce::AudioBuffer<float>& buffer, ProcessBlock&& processBlock)
{
    Block whole (buffer);
    // The blocks are views into the buffer, so the stage works in place; the last one is shorter
    // when 512 does not divide the length.
    for (int start = 0; start < buffer.getNumSamples(); start += kBlock)
        processBlock (whole.getSubBlock ((size_t) start, (size_t) juce::jmin (kBlock, buffer.getNumSamples() - start)));
}

// The size of a second-order Butterworth response, r^2 / sqrt (1 + r^4) with r = hz / cornerHz.
// Two octaves below the corner r^2 is 1/16, which gives about -24.1 dB.
double secondOrderHighPassDb (double hz, double cornerHz)
{
    const auto ratio = std::pow (hz / cornerHz, 2.0);
    return 20.0 * std::log10 (ratio / std::sqrt (1.0 + ratio * ratio));
}

//==============================================================================
TEST (LowCutFilter, BelowTwentyHertzTheSignalPassesUntouched)
{
    for (const float corner : { 0.0f, 19.9f })
    {
        LowCutFilter lowCut;
        lowCut.prepare (kRate, 1);

        juce::AudioBuffer<float> buffer (1, kBlock * 4);
        fillSine (buffer, 0, 0.5f, 50.0, kRate);
        const juce::AudioBuffer<float> input (buffer);

        // A cut that was running must not leave its state ringing into the off position.
        inBlocks (buffer, [&] (Block b) { lowCut.process (b, 200.0f); });
        buffer.makeCopyOf (input);
        inBlocks (buffer, [&] (Block b) { lowCut.process (b, corner); });

        // Equality must be exact: a filter that ran at a very low corner, or one with leftover
        // state, would change the samples.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << "corner " << corner << " sample " << i;
    }
}

TEST (LowCutFilter, CutsAsASecondOrderButterworthAtTheCorner)
{
    struct Case { float cornerHz; double toneHz; };
    const Case cases[] { { 20.0f, 20.0 }, { 20.0f, 5.0 }, { 20.0f, 2000.0 },
                         { 200.0f, 200.0 }, { 200.0f, 50.0 }, { 200.0f, 5000.0 } };

    for (const auto& c : cases)
    {
        LowCutFilter lowCut;
        lowCut.prepare (kRate, 2);

        // Two seconds leave one for the filter to settle and one to measure, enough for five
        // periods of the 5 Hz tone.
        juce::AudioBuffer<float> buffer (2, (int) kRate * 2);
        fillSine (buffer, 0, 1.0f, c.toneHz, kRate);
        fillSine (buffer, 1, 1.0f, c.toneHz, kRate);
        inBlocks (buffer, [&] (Block b) { lowCut.process (b, c.cornerHz); });

        const auto expected = secondOrderHighPassDb (c.toneHz, c.cornerHz);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (toneLevelDb (buffer, ch, c.toneHz, kRate), expected, 0.05)
                << c.cornerHz << " Hz corner, " << c.toneHz << " Hz tone, channel " << ch;
    }

    // Checks the reference formula itself at its best-known point, half power at the corner.
    EXPECT_NEAR (secondOrderHighPassDb (20.0, 20.0), -3.01, 0.01);
}

TEST (LowCutFilter, KeepsItsCoefficientsForMovesUnderAQuarterHertz)
{
    // A move counts from 0.25 Hz upwards: 200.2 and 199.8 keep the old coefficients, while 200.25
    // and 199.7 get new ones. The unchanged 200 is the control case.
    struct Case { float secondCornerHz; bool sameCoefficients; };
    const Case cases[] { { 200.0f, true }, { 200.2f, true }, { 199.8f, true }, { 200.25f, false }, { 199.7f, false } };

    for (const auto& c : cases)
    {
        LowCutFilter held, moved;
        held.prepare (kRate, 1);
        moved.prepare (kRate, 1);

        juce::AudioBuffer<float> heldBuffer (1, kBlock * 2);
        juce::Random random (7);
        // Seeded noise holds many frequencies at once, so even a tiny change of coefficients shows
        // up in some sample.
        for (int i = 0; i < heldBuffer.getNumSamples(); ++i)
            heldBuffer.setSample (0, i, random.nextFloat() * 2.0f - 1.0f);
        juce::AudioBuffer<float> movedBuffer (heldBuffer);

        Block heldBlock (heldBuffer), movedBlock (movedBuffer);
        // Both filters run an identical first block and enter the second with equal states. From
        // then on a difference can come only from the new corner.
        held.process (heldBlock.getSubBlock (0, kBlock), 200.0f);
        moved.process (movedBlock.getSubBlock (0, kBlock), 200.0f);
        held.process (heldBlock.getSubBlock (kBlock, kBlock), 200.0f);
        moved.process (movedBlock.getSubBlock (kBlock, kBlock), c.secondCornerHz);

        bool identical = true;
        for (int i = kBlock; i < heldBuffer.getNumSamples(); ++i)
            identical = identical && heldBuffer.getSample (0, i) == movedBuffer.getSample (0, i);
        EXPECT_EQ (identical, c.sameCoefficients) << "moved to " << c.secondCornerHz << " Hz";
    }
}

//==============================================================================
class StereoStageTest : public ::testing::Test
{
protected:
    void SetUp() override { stage.prepare (kRate); }

    /** Settles the width ramp on silence, then runs the buffer through in blocks. */
    void settleThenProcess (juce::AudioBuffer<float>& buffer)
    {
        // A tenth of a second is five times the 20 ms ramp, so the buffer meets a constant width.
        // Silence does this without exciting the bass filter.
        juce::AudioBuffer<float> settle (buffer.getNumChannels(), (int) kRate / 10);
        settle.clear();
        inBlocks (settle, [&] (Block b) { stage.process (b); });
        inBlocks (buffer, [&] (Block b) { stage.process (b); });
    }

    static juce::AudioBuffer<float> randomStereo (int numSamples)
    {
        // The fixed seed gives the same samples on each call, and the two channels differ, so both
        // mid and side are present.
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (42);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        return buffer;
    }

    /** A tone on the side only: left and right in opposite phase. */
    static juce::AudioBuffer<float> sideTone (double hz, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        fillSine (buffer, 0, 0.5f, hz, kRate);
        fillSine (buffer, 1, -0.5f, hz, kRate);
        return buffer;
    }

    StereoStage stage;
};

// For left 0.4 and right 0.2 the mid is 0.3 and the side 0.1: width 2 gives 0.5 and 0.1, and width
// 0 gives 0.3 on both.
TEST_F (StereoStageTest, WidthScalesTheSideSignalAndKeepsTheMid)
{
    for (const float width : { 1.0f, 0.0f, 0.5f, 2.0f })
    {
        stage.prepare (kRate);
        stage.setWidth (width);

        auto buffer = randomStereo (kBlock * 4);
        const juce::AudioBuffer<float> input (buffer);
        settleThenProcess (buffer);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto left = input.getSample (0, i), right = input.getSample (1, i);
            const auto mid = 0.5f * (left + right), side = 0.5f * (left - right);
            ASSERT_NEAR (buffer.getSample (0, i), mid + width * side, 1.0e-6f) << "width " << width;
            ASSERT_NEAR (buffer.getSample (1, i), mid - width * side, 1.0e-6f) << "width " << width;
        }

        // At width 1 the stage must return its input unchanged to the last bit; computing mid plus
        // side could already round differently.
        if (width == 1.0f)
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "full width is bit exact";
    }
}

TEST_F (StereoStageTest, WidthMovesAlongATwentyMillisecondRamp)
{
    // SetUp leaves the width at 1, so this starts a ramp down from there, and it is deliberately
    // not settled first.
    stage.setWidth (0.0f);

    auto buffer = sideTone (1000.0, (int) (0.03 * kRate));
    const juce::AudioBuffer<float> input (buffer);
    inBlocks (buffer, [&] (Block b) { stage.process (b); });

    const auto rampLength = (int) std::floor (0.02 * kRate);
    for (const int i : { 0, rampLength / 2, rampLength - 1, rampLength + 10 })
    {
        // The ramp is 960 samples long and its first step falls on sample 0: the width there is 1
        // - 1/960, at sample 959 it is 0, and after that it stays 0. It spans two blocks, so its
        // position must carry over from one call to the next.
        const auto expectedWidth = juce::jmax (0.0f, 1.0f - (float) (i + 1) / (float) rampLength);
        EXPECT_NEAR (buffer.getSample (0, i), expectedWidth * input.getSample (0, i), 1.0e-5f) << "sample " << i;
    }
}

TEST_F (StereoStageTest, BassMonoRemovesSideContentBelowItsCornerBeforeWidening)
{
    struct Case { double toneHz; };
    const Case cases[] { { 30.0 }, { 60.0 }, { 120.0 }, { 480.0 }, { 4000.0 } };

    for (const auto& c : cases)
    {
        stage.prepare (kRate);
        stage.setWidth (2.0f);
        stage.setBassMono (120.0f);

        auto buffer = sideTone (c.toneHz, (int) kRate);
        settleThenProcess (buffer);

        // Left carries mid + side: the side's level relative to the 0.5 input tone.
        const auto sideGainDb = toneLevelDb (buffer, 0, c.toneHz, kRate) - 20.0 * std::log10 (0.5);
        // Width 2 adds 6.02 dB and the bass filter takes away its high-pass loss. At 120 Hz that
        // leaves 3.01 dB, and at 30 Hz about -18.1 dB.
        const auto expected = 20.0 * std::log10 (2.0) + secondOrderHighPassDb (c.toneHz, 120.0);
        EXPECT_NEAR (sideGainDb, expected, 0.05) << c.toneHz << " Hz";
    }
}

TEST_F (StereoStageTest, BassMonoLeavesTheMidAloneAndSwitchesOffBelowTwentyHertz)
{
    stage.setBassMono (120.0f);
    juce::AudioBuffer<float> mid (2, (int) kRate / 2);
    // Equal channels have no side, so even a tone two octaves below the corner must come through.
    fillSine (mid, 0, 0.5f, 30.0, kRate);
    fillSine (mid, 1, 0.5f, 30.0, kRate);
    const juce::AudioBuffer<float> midInput (mid);
    settleThenProcess (mid);
    for (int i = 0; i < mid.getNumSamples(); ++i)
        ASSERT_NEAR (mid.getSample (0, i), midInput.getSample (0, i), 1.0e-6f);

    // Below 20 Hz the bass filter is off, so the 30 Hz side tone gets the full 6.02 dB of width 2;
    // still filtered at 120 Hz, it would come out near -18 dB.
    stage.setBassMono (19.9f);
    stage.setWidth (2.0f);
    auto side = sideTone (30.0, (int) kRate / 2);
    settleThenProcess (side);
    EXPECT_NEAR (toneLevelDb (side, 0, 30.0, kRate) - 20.0 * std::log10 (0.5), 20.0 * std::log10 (2.0), 0.01);
}

// The reading is divided by the levels of both channels: a right channel at a quarter of the left
// still gives 1, and its sign alone decides between 1 and -1.
TEST_F (StereoStageTest, CorrelationReadsTheRelationOfTheChannels)
{
    struct Case { float rightGain; float expected; };
    const Case cases[] { { 1.0f, 1.0f }, { -1.0f, -1.0f }, { 0.25f, 1.0f }, { -0.25f, -1.0f } };

    for (const auto& c : cases)
    {
        stage.prepare (kRate);
        juce::AudioBuffer<float> buffer (2, (int) kRate);
        fillSine (buffer, 0, 0.5f, 440.0, kRate);
        fillSine (buffer, 1, 0.5f * c.rightGain, 440.0, kRate);
        settleThenProcess (buffer);

        EXPECT_NEAR (stage.getCorrelation(), c.expected, 1.0e-3f) << "right gain " << c.rightGain;
        EXPECT_TRUE (stage.hasSignal());
    }
}

// Sine and cosine of one frequency have a product that averages to 0, though both channels are
// equally loud. The tolerance leaves room for ripple in the running average.
TEST_F (StereoStageTest, ChannelsInQuadratureReadNearZero)
{
    juce::AudioBuffer<float> buffer (2, (int) kRate);
    fillSine (buffer, 0, 0.5f, 440.0, kRate);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (1, i, 0.5f * (float) std::cos (juce::MathConstants<double>::twoPi * 440.0 * i / kRate));
    settleThenProcess (buffer);

    EXPECT_NEAR (stage.getCorrelation(), 0.0f, 0.02f);
}

// Silence has no correlation to compute, so 1 is the resting value. The test reaches it in three
// ways: from the start, by letting the averages fade, and by reset.
TEST_F (StereoStageTest, SilenceReadsFullCorrelationAndNoSignal)
{
    juce::AudioBuffer<float> silence (2, kBlock);
    silence.clear();
    stage.process (Block (silence));
    EXPECT_EQ (stage.getCorrelation(), 1.0f);
    EXPECT_FALSE (stage.hasSignal());

    // Opposite channels pull the reading to -1 first, so a later 1 shows a real return.
    juce::AudioBuffer<float> inverted (2, (int) kRate / 2);
    fillSine (inverted, 0, 0.5f, 440.0, kRate);
    fillSine (inverted, 1, -0.5f, 440.0, kRate);
    inBlocks (inverted, [&] (Block b) { stage.process (b); });
    ASSERT_TRUE (stage.hasSignal());

    // The averages have a memory; two seconds of silence let them fall below the level that counts
    // as signal.
    juce::AudioBuffer<float> tail (2, (int) kRate * 2);
    tail.clear();
    inBlocks (tail, [&] (Block b) { stage.process (b); });
    EXPECT_EQ (stage.getCorrelation(), 1.0f);
    EXPECT_FALSE (stage.hasSignal());

    // The buffer can be used again because width 1 left it unchanged. This time reset must clear
    // the averages at once, without a tail.
    inBlocks (inverted, [&] (Block b) { stage.process (b); });
    stage.reset();
    EXPECT_EQ (stage.getCorrelation(), 1.0f);
    EXPECT_FALSE (stage.hasSignal());
}

TEST_F (StereoStageTest, OneChannelIsOnlyMetered)
{
    stage.setWidth (0.0f);

    juce::AudioBuffer<float> mono (1, (int) kRate / 2);
    fillSine (mono, 0, 0.5f, 440.0, kRate);
    const juce::AudioBuffer<float> input (mono);
    inBlocks (mono, [&] (Block b) { stage.process (b); });

    // With a single channel there is no side, so width 0 must not alter the samples, while the
    // signal flag still works and the correlation rests at 1.
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (mono.getSample (0, i), input.getSample (0, i));
    EXPECT_EQ (stage.getCorrelation(), 1.0f);
    EXPECT_TRUE (stage.hasSignal());

    juce::AudioBuffer<float> silence (1, (int) kRate * 2);
    silence.clear();
    inBlocks (silence, [&] (Block b) { stage.process (b); });
    EXPECT_FALSE (stage.hasSignal());

    // The width ramp kept time while mono: a stereo block now runs at the settled width.
    juce::AudioBuffer<float> stereo (2, kBlock);
    fillSine (stereo, 0, 0.5f, 440.0, kRate);
    fillSine (stereo, 1, -0.5f, 440.0, kRate);
    // The channels are opposite, so the mid is 0 and width 0 leaves exactly 0. A ramp that had
    // stood still during the mono blocks would let some of the side through here.
    stage.process (Block (stereo));
    for (int i = 0; i < stereo.getNumSamples(); ++i)
        ASSERT_EQ (stereo.getSample (0, i), 0.0f);
}

//==============================================================================
/** c is the per-sample averaging coefficient. */
void measureAsACell (LoudnessMeter& meter, Block block, float c)
{
    meter.measure (block);
    meter.completeCell (std::pow (c, (float) block.getNumSamples()));
}

// The low end is cut and the top raised by 4 dB. Both sample rates have the same expected values,
// so the filter coefficients have to be worked out for the rate given to prepare.
TEST (LoudnessMeter, WeightsLikeTheBroadcastLoudnessCurveAtEitherRate)
{
    struct Case { double rate; double toneHz; double expectedDb; };
    const Case cases[] { { 44100.0, 20.0, -13.32 }, { 48000.0, 20.0, -13.32 },
                         { 44100.0, 38.13547, -6.01 }, { 48000.0, 38.13547, -6.01 },
                         { 44100.0, 1000.0, 0.44 }, { 48000.0, 1000.0, 0.44 },
                         { 44100.0, 10000.0, 4.00 }, { 48000.0, 10000.0, 4.00 } };

    for (const auto& c : cases)
    {
        LoudnessMeter meter;
        meter.prepare (c.rate);
        const auto coefficient = (float) std::exp (-1.0 / (c.rate * 0.4));

        // Five seconds are 12.5 time constants, after which the empty start counts for only a few
        // millionths of the average.
        juce::AudioBuffer<float> tone (1, (int) c.rate * 5);
        fillSine (tone, 0, 1.0f, c.toneHz, c.rate);
        inBlocks (tone, [&] (Block b) { measureAsACell (meter, b, coefficient); });

        // A unit sine has a mean square of one half; the 400 ms average still ripples by
        // a few hundredths of a decibel at 20 Hz.
        const auto gainDb = 10.0 * std::log10 (meter.getMeanSquare() / 0.5);
        EXPECT_NEAR (gainDb, c.expectedDb, 0.05) << c.toneHz << " Hz at " << c.rate;
    }
}

TEST (LoudnessMeter, AveragesOverAllChannelsAndForgetsOnReset)
{
    LoudnessMeter meter;
    meter.prepare (kRate);

    juce::AudioBuffer<float> buffer (2, (int) kRate * 5);
    fillSine (buffer, 0, 1.0f, 10000.0, kRate);
    buffer.clear (1, 0, buffer.getNumSamples());
    inBlocks (buffer, [&] (Block b) { measureAsACell (meter, b, (float) std::exp (-1.0 / (kRate * 0.4))); });

    // One channel has a mean square of 0.5 and the other 0, so the average over both is 0.25. The
    // weighting adds its 4 dB at 10 kHz.
    EXPECT_NEAR (10.0 * std::log10 (meter.getMeanSquare() / 0.25), 4.0, 0.02);

    meter.reset();
    EXPECT_EQ (meter.getMeanSquare(), 0.0f);
}

// Metering two signals side by side must give each meter exactly what metering it alone gives,
// whatever the channel counts, over runs of any length (a run longer than the weighting's pieces
// included), until the signals fade into the weighting's snap to zero.
TEST (LoudnessMeter, MeasuringTwoSignalsTogetherGivesEachWhatMeasuringItAloneGives)
{
    constexpr int kSamples = 9000;
    juce::Random random (21);
    // The noise fades by a factor of 1e9 over the buffer, from ordinary levels to about 180 dB
    // lower, so the comparison also covers very small values.
    const auto noise = [&random] (int numChannels)
    {
        juce::AudioBuffer<float> buffer (numChannels, kSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < kSamples; ++i)
                buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * std::pow (1.0e-9f, (float) i / kSamples));
        return buffer;
    };

    for (const auto [firstChannels, secondChannels] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 2, 1 } })
    {
        const auto first = noise (firstChannels), second = noise (secondChannels);
        LoudnessMeter togetherFirst, togetherSecond, aloneFirst, aloneSecond;
        for (auto* meter : { &togetherFirst, &togetherSecond, &aloneFirst, &aloneSecond })
            meter->prepare (kRate);

        int done = 0;
        // The lengths add up to kSamples, so the last run ends exactly at the buffer's end.
        for (const auto length : { 32, 1, 31, 300, 32, 5000, 3604 })
        {
            // Captures done by reference, so the view it returns moves on with the loop.
            const auto runOf = [&] (const juce::AudioBuffer<float>& buffer)
            {
                return juce::dsp::AudioBlock<const float> (buffer).getSubBlock ((size_t) done, (size_t) length);
            };
            LoudnessMeter::measureTogether (togetherFirst, runOf (first), togetherSecond, runOf (second));
            aloneFirst.measure (runOf (first));
            aloneSecond.measure (runOf (second));
            for (auto* meter : { &togetherFirst, &togetherSecond, &aloneFirst, &aloneSecond })
                meter->completeCell (0.0f); // each run's own mean, so the quietest runs count in full
            done += length;

            // The results must be equal to the last bit, so the joint path may not add or round in
            // another order than the single one.
            EXPECT_EQ (togetherFirst.getMeanSquare(), aloneFirst.getMeanSquare()) << firstChannels << " and " << secondChannels << " channels, at " << done;
            EXPECT_EQ (togetherSecond.getMeanSquare(), aloneSecond.getMeanSquare()) << firstChannels << " and " << secondChannels << " channels, at " << done;
        }
        // Two meters stuck at 0 would agree as well; this makes sure that something was measured.
        EXPECT_GT (aloneFirst.getMeanSquare(), 0.0f);
    }
}

//==============================================================================
class AutoGainTest : public ::testing::Test
{
protected:
    static constexpr float kInputAmplitude = 0.25f;

    static constexpr int kCell = 32;

    void SetUp() override { autoGain.prepare (kRate, kCell); }

    /** Feeds the input meter a tone and the stage the same tone at the wet path's level. */
    void run (float inputAmplitude, float wetAmplitude, double seconds)
    {
        // Only whole blocks are run, so 3 seconds become 281 blocks of 512 samples. Passing b *
        // kBlock to fillSine keeps both tones continuous from one block to the next.
        const auto numBlocks = (int) (seconds * kRate) / kBlock;

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::AudioBuffer<float> input (2, kBlock), wet (2, kBlock);
            for (int ch = 0; ch < 2; ++ch)
            {
                fillSine (input, ch, inputAmplitude, 1000.0, kRate, b * kBlock);
                fillSine (wet, ch, wetAmplitude, 1000.0, kRate, b * kBlock);
            }
            // process writes its gain into wet, so the block is copied before and after; the last
            // pair stays available to the tests.
            lastWetIn.makeCopyOf (wet);
            autoGain.process (Block (input), Block (wet), true);
            lastWetOut.makeCopyOf (wet);
        }
    }

    // The amplitude that lies gainDb above the standard input, so the gain expected in answer is
    // -gainDb, within the limits.
    static float wetAt (float gainDb) { return kInputAmplitude * juce::Decibels::decibelsToGain (gainDb); }

    float gainDb() const { return juce::Decibels::gainToDecibels (autoGain.currentGain(), -100.0f); }

    AutoGain autoGain;
    juce::AudioBuffer<float> lastWetIn, lastWetOut;
};

TEST_F (AutoGainTest, MatchesTheInputLoudnessWithinEighteenDecibels)
{
    struct Case { float wetGainDb; float expectedGainDb; };
    // The correction stops at 18 dB either way: -17.5 dB is still made up in full, but a wet path
    // 40 dB too quiet gets only 18 dB.
    const Case cases[] { { -6.0f, 6.0f }, { 10.0f, -10.0f }, { -17.5f, 17.5f },
                         { -40.0f, 18.0f }, { 40.0f, -18.0f } };

    for (const auto& c : cases)
    {
        autoGain.prepare (kRate, kCell);
        run (kInputAmplitude, wetAt (c.wetGainDb), 3.0);

        EXPECT_NEAR (gainDb(), c.expectedGainDb, 0.01f) << "wet path at " << c.wetGainDb << " dB";

        // What leaves is the wet path times the settled gain.
        for (int i = 0; i < kBlock; ++i)
            ASSERT_NEAR (lastWetOut.getSample (1, i), lastWetIn.getSample (1, i) * autoGain.currentGain(), 1.0e-6f);
    }
}

// From a reset the gain does not ramp up from unity: the first samples heard already carry the
// correction, and the meters' average takes over without a step once it has a whole average.
TEST_F (AutoGainTest, FromAResetTheFirstSamplesHeardAlreadyPlayAtTheInputLoudness)
{
    juce::AudioBuffer<float> input (2, kBlock), wet (2, kBlock);
    for (int ch = 0; ch < 2; ++ch)
    {
        fillSine (input, ch, kInputAmplitude, 1000.0, kRate);
        fillSine (wet, ch, wetAt (-12.0f), 1000.0, kRate);
    }
    const juce::AudioBuffer<float> wetIn (wet);
    autoGain.process (Block (input), Block (wet), true);

    // Within 0.1 dB: the weighting filters' states are snapped to zero near it, for each side
    // on its own.
    for (int i = 0; i < kBlock; ++i)
        ASSERT_NEAR (wet.getSample (0, i), 4.0f * wetIn.getSample (0, i), 0.012f * std::abs (4.0f * wetIn.getSample (0, i)) + 1.0e-7f) << i;

    run (kInputAmplitude, wetAt (-12.0f), 1.0);
    EXPECT_NEAR (gainDb(), 12.0f, 0.01f);
}

TEST_F (AutoGainTest, FollowsAChangeInTheWetPath)
{
    run (kInputAmplitude, wetAt (-6.0f), 3.0);
    ASSERT_NEAR (gainDb(), 6.0f, 0.01f);

    // The meters carry 400 ms of history, so the correction follows gradually.
    run (kInputAmplitude, kInputAmplitude, 3.0);
    EXPECT_NEAR (gainDb(), 0.0f, 0.01f);
}

TEST_F (AutoGainTest, HoldsItsGainWhileEitherSideIsSilent)
{
    struct Case { bool correctedFirst; float inputAmplitude; float wetAmplitude; float expectedDb; };
    // The first case must keep a correction already reached; the other two must not form one.
    // Against a silent side the ratio of the levels would otherwise drive the gain to one of its
    // 18 dB limits.
    const Case cases[] { { true, 0.0f, 0.0f, 6.0f },
                         { false, 0.0f, kInputAmplitude, 0.0f },
                         { false, kInputAmplitude, 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        autoGain.prepare (kRate, kCell);
        if (c.correctedFirst)
            run (kInputAmplitude, wetAt (-6.0f), 3.0);

        run (c.inputAmplitude, c.wetAmplitude, 3.0);
        EXPECT_NEAR (gainDb(), c.expectedDb, 0.01f) << "input " << c.inputAmplitude << ", wet " << c.wetAmplitude;
    }
}

TEST_F (AutoGainTest, DisabledLeavesTheBlockAloneAndReturnsToUnityOverTwoHundredMilliseconds)
{
    run (kInputAmplitude, wetAt (-6.0f), 3.0);
    const auto settledGain = autoGain.currentGain();
    ASSERT_NEAR (gainDb(), 6.0f, 0.01f);

    // The return takes 9600 samples, so a block of half that length stops midway and a second one
    // completes it.
    const auto rampLength = (int) std::floor (0.2 * kRate);
    juce::AudioBuffer<float> block (2, rampLength / 2);
    fillSine (block, 0, kInputAmplitude, 1000.0, kRate);
    fillSine (block, 1, kInputAmplitude, 1000.0, kRate);
    juce::AudioBuffer<float> input (block);

    autoGain.process (Block (input), Block (block), false);
    // While disabled, process still moves its gain but does not apply it, so the block must stay
    // exactly as it was.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i));
    // The ramp is linear in gain and not in dB: halfway from 1.995 to 1 it stands at about 1.498.
    EXPECT_NEAR (autoGain.currentGain(), 0.5f * (settledGain + 1.0f), 1.0e-4f);

    autoGain.process (Block (input), Block (block), false);
    EXPECT_EQ (autoGain.currentGain(), 1.0f);
}

TEST_F (AutoGainTest, TakesTheSameCourseHoweverTheStreamIsCut)
{
    // A louder stretch in the middle makes the gain move while the blocks go by.
    juce::AudioBuffer<float> input (2, (int) kRate), wet (2, (int) kRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        fillSine (input, ch, kInputAmplitude, 1000.0, kRate);
        fillSine (wet, ch, wetAt (-6.0f), 1000.0, kRate);
        // The factor 4 adds 12 dB, taking the wet path from 6 dB below the input to 6 dB above, so
        // the wanted gain moves from 6 dB to -6 dB and back.
        wet.applyGain (ch, (int) kRate / 3, (int) kRate / 3, 4.0f);
    }

    // Starts from a reset and works on a copy of wet, so each pass differs from the others in its
    // block size alone.
    const auto processedIn = [&] (int blockSize)
    {
        autoGain.reset();
        juce::AudioBuffer<float> out (wet);
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, out.getNumSamples() - start);
            autoGain.process (Block (input).getSubBlock ((size_t) start, (size_t) length),
                              Block (out).getSubBlock ((size_t) start, (size_t) length), true);
        }
        return out;
    };

    const auto reference = processedIn (kBlock);
    // Block sizes 1, 37 and 100 are not multiples of the 32-sample cell, so cells run across
    // calls. The gain has to follow the count of samples since the reset and not the block
    // borders, or these exact comparisons fail.
    for (const auto blockSize : { 1, 37, kCell, 100, 4096 })
    {
        const auto out = processedIn (blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), reference.getSample (ch, i)) << "blocks of " << blockSize << ", sample " << i;
    }
}

TEST_F (AutoGainTest, ResetReturnsToUnityAndForgetsBothMeters)
{
    run (kInputAmplitude, wetAt (-6.0f), 3.0);
    autoGain.reset();
    EXPECT_EQ (autoGain.currentGain(), 1.0f);

    // With both meters empty the first silent-input block cannot set a correction.
    run (0.0f, 0.0f, 0.1);
    EXPECT_EQ (autoGain.currentGain(), 1.0f);
}

//==============================================================================
TEST (SafetyClipper, FollowsTheCurveAboveTheKneeAndLeavesTheRestAlone)
{
    // Above 0.891 the curve bends towards 0.891 + 0.109 = 1 without reaching it. An input of 1
    // gives 0.891 + 0.109 * tanh (1) = 0.974.
    const auto curve = [] (double x) { return 0.891 + 0.109 * std::tanh ((x - 0.891) / 0.109); };

    struct Case { float in; double expected; };
    const Case cases[] { { 0.0f, 0.0 }, { 0.5f, 0.5 }, { -0.7f, -0.7 }, { 0.891f, 0.891f }, { -0.891f, -0.891f },
                         { 0.95f, curve (0.95) }, { 1.0f, curve (1.0) }, { -1.0f, -curve (1.0) },
                         { 1.2f, curve (1.2) }, { -1.5f, -curve (1.5) } };

    for (const auto& c : cases)
        EXPECT_NEAR (safetyClip (c.in), c.expected, 1.0e-6) << "input " << c.in;

    // Up to and including the knee the sample must come back bit for bit, which the tolerance
    // above would not prove.
    EXPECT_EQ (safetyClip (0.5f), 0.5f);
    EXPECT_EQ (safetyClip (-0.891f), -0.891f);
}

TEST (SafetyClipper, IsContinuousWithUnitSlopeAtTheKnee)
{
    const auto justAbove = std::nextafter (0.891f, 1.0f);
    EXPECT_NEAR (safetyClip (justAbove), 0.891f, 1.0e-6f);
    // The smallest step past the knee must still raise the output, so the two parts of the curve
    // join without a flat spot or a step down.
    EXPECT_GT (safetyClip (justAbove), safetyClip (0.891f));

    constexpr float step = 1.0e-3f;
    // The slope of tanh at 0 is 1, so the bend starts as steep as the straight part on both sides.
    // A step of 0.001 is large enough to keep float rounding well below the tolerance.
    EXPECT_NEAR ((safetyClip (0.891f + step) - safetyClip (0.891f)) / step, 1.0f, 0.01f);
    EXPECT_NEAR ((safetyClip (-0.891f) - safetyClip (-0.891f - step)) / step, 1.0f, 0.01f);
}

TEST (SafetyClipper, StaysStrictlyInsideFullScaleForEveryInput)
{
    const auto infinity = std::numeric_limits<float>::infinity();
    // At 1.84 the exact curve is only about 6e-9 below 1, less than a float can show there, so
    // plain rounding would return 1. The output has to stop below that, for infinity too.
    for (const float x : { 1.84f, 2.0f, 2.97f, 3.0f, 10.0f, 1.0e6f, std::numeric_limits<float>::max(), infinity })
    {
        EXPECT_LT (safetyClip (x), 1.0f) << x;
        EXPECT_GT (safetyClip (x), 0.999f) << x;
        EXPECT_GT (safetyClip (-x), -1.0f) << -x;
        // Negative input mirrors positive input exactly, so clipping adds no offset to a symmetric
        // signal.
        EXPECT_EQ (safetyClip (-x), -safetyClip (x)) << x;
    }

    float previous = 0.0f;
    // Neighbouring inputs may give the same output near the limit, but it must not fall, even
    // where the curve meets its upper bound.
    for (float x = 0.0f; x < 20.0f; x += 0.001f)
    {
        const auto y = safetyClip (x);
        ASSERT_GE (y, previous) << "monotonic at " << x;
        ASSERT_LT (y, 1.0f) << x;
        previous = y;
    }
}

TEST (SafetyClipper, TurnsNotANumberIntoSilence)
{
    // Comparisons with NaN are false, so it needs handling of its own; both signs must give 0.
    EXPECT_EQ (safetyClip (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (safetyClip (-std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (SafetyClipper, AFullScaleSquareComesOutWithPeaksJustUnderFullScale)
{
    juce::AudioBuffer<float> square (2, kBlock);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            square.setSample (ch, i, (i / 32) % 2 == 0 ? 1.0f : -1.0f);
    // One NaN in the second channel shows that the clipper works sample by sample: that sample
    // becomes 0 and its neighbours keep their normal value.
    square.setSample (1, 5, std::numeric_limits<float>::quiet_NaN());

    applySafetyClipper (Block (square));

    const auto peak = (float) (0.891 + 0.109 * std::tanh (1.0));
    EXPECT_NEAR (peak, 0.974f, 0.001f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
        {
            // This sample is expected to be 0, not the peak, and is checked on its own after the
            // loop.
            if (ch == 1 && i == 5)
                continue;
            ASSERT_NEAR (std::abs (square.getSample (ch, i)), peak, 1.0e-6f) << ch << ", " << i;
        }
    EXPECT_EQ (square.getSample (1, 5), 0.0f);
}

} // namespace
} // namespace cindral
