#include "engine/BoostFilter.h"
#include "engine/Glide.h"
#include "engine/Saturator.h"
#include "engine/ZovazCompressor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace cindral
{
namespace
{

constexpr double kHostRate = 48000.0;
constexpr double kRampRate = 8.0 * kHostRate;
constexpr int kBlock = 512;

using Block = juce::dsp::AudioBlock<float>;

juce::AudioBuffer<float> bufferOf (const std::vector<float>& samples, int numChannels = 1)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) samples.size());
    for (int ch = 0; ch < numChannels; ++ch)
        buffer.copyFrom (ch, 0, samples.data(), (int) samples.size());
    return buffer;
}

/** Runs a whole buffer through a stage in blocks of a host's size. */
void inBlocks (juce::AudioBuffer<float>& buffer, const std::function<void (Block)>& processBlock, int blockSize = kBlock)
{
    Block whole (buffer);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        processBlock (whole.getSubBlock ((size_t) start, (size_t) std::min (blockSize, buffer.getNumSamples() - start)));
}

/** A tone at half the sample rate: a 120 Hz high-pass passes it unchanged, so a detector
    sees a constant peak equal to its RMS. */
std::vector<float> nyquistTone (float amplitude, int numSamples)
{
    std::vector<float> samples ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = (i % 2 == 0) ? amplitude : -amplitude;
    return samples;
}

double gainDb (float output, float input)
{
    return 20.0 * std::log10 (std::abs ((double) output / (double) input));
}

bool isCleanSample (float sample)
{
    return std::isfinite (sample) && std::fpclassify (sample) != FP_SUBNORMAL;
}

//==============================================================================
TEST (BoostFilter, RaisesTheCentreFrequencyByTheGain)
{
    struct Case { double hz; float q; float gainDb; };
    // 18 x r^0.8 dB for r = 1, 0.5 and 0, at low, middle and high frequencies.
    const Case cases[] { { 1000.0, 1.0f, 18.0f }, { 100.0, 4.0f, 10.338285f }, { 8000.0, 0.7f, 10.338285f },
                         { 12000.0, 12.0f, 18.0f }, { 1000.0, 2.0f, 0.0f } };

    for (const auto& c : cases)
    {
        BoostFilter boost;
        boost.prepare (kHostRate);

        auto buffer = bufferOf (test::makeSine (c.hz, kHostRate, (int) kHostRate * 2, 0.1f), 2);
        inBlocks (buffer, [&] (Block b) { boost.process (b, (float) c.hz, (float) c.hz, c.q, c.gainDb); });

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* settled = buffer.getReadPointer (ch) + (int) kHostRate;
            const auto amplitude = test::toneAmplitude (settled, (int) kHostRate, c.hz, kHostRate);
            EXPECT_NEAR (20.0 * std::log10 (amplitude / 0.1), c.gainDb, 0.02) << c.hz << " Hz, channel " << ch;
        }
    }
}

/** The boost as specified: one peak design per run of chunkSize samples, at the frequency the
    sweep reaches in the middle of that run. */
std::vector<float> referenceBoost (std::vector<float> samples, float startHz, float endHz, float q, Glide gainDb,
                                   size_t chunkSize)
{
    juce::dsp::IIR::Filter<float> filter;
    const auto n = samples.size();
    for (size_t start = 0; start < n; start += chunkSize)
    {
        const auto length = std::min (chunkSize, n - start);
        const auto position = ((float) start + 0.5f * (float) length) / (float) n;
        const auto hz = startHz + (endHz - startHz) * position;
        filter.coefficients = juce::dsp::IIR::Coefficients<float>::makePeakFilter (kHostRate, hz, q,
                                                                                   juce::Decibels::decibelsToGain (gainDb.at (position)));
        float* channel[] { samples.data() + start };
        Block run (channel, 1, length);
        filter.process (juce::dsp::ProcessContextReplacing<float> (run));
    }
    return samples;
}

TEST (BoostFilter, DesignsOncePerSettledBlockAndEvery32SamplesWhileMoving)
{
    // A gain gliding from one block's zovaz to the next moves the design like a sweep does.
    struct Case { float startHz; float endHz; int numSamples; size_t designLength; Glide gainDb = 12.0f; };
    const Case cases[] { { 1000.0f, 1000.0f, 300, 300 }, { 500.0f, 4000.0f, 100, 32 },
                         { 4000.0f, 500.0f, 512, 32 }, { 200.0f, 210.0f, 31, 32 },
                         { 1000.0f, 1000.0f, 300, 32, { 0.0f, 18.0f } }, { 500.0f, 4000.0f, 512, 32, { 18.0f, 6.0f } } };

    for (const auto& c : cases)
    {
        const auto input = test::makeNoise (c.numSamples, 3);
        const auto expected = referenceBoost (input, c.startHz, c.endHz, 3.0f, c.gainDb, c.designLength);

        BoostFilter boost;
        boost.prepare (kHostRate);
        auto buffer = bufferOf (input);
        boost.process (Block (buffer), c.startHz, c.endHz, 3.0f, c.gainDb);

        for (int i = 0; i < c.numSamples; ++i)
            ASSERT_EQ (buffer.getSample (0, i), expected[(size_t) i]) << c.startHz << " -> " << c.endHz << " Hz, sample " << i;
    }

    const auto input = test::makeNoise (100, 3);
    EXPECT_NE (referenceBoost (input, 500.0f, 4000.0f, 3.0f, 12.0f, 32), referenceBoost (input, 500.0f, 4000.0f, 3.0f, 12.0f, 100))
        << "a sweep must be audible in the numbers for the case above to mean anything";
}

TEST (BoostFilter, ClampsTheDesignFrequencyAndQ)
{
    struct Case { float requestedHz; float requestedQ; float designedHz; float designedQ; };
    const Case cases[] { { 30000.0f, 2.0f, 21600.0f, 2.0f }, { 23000.0f, 2.0f, 21600.0f, 2.0f },
                         { 5.0f, 2.0f, 20.0f, 2.0f }, { 1000.0f, 0.0f, 1000.0f, 0.05f } };

    const auto input = test::makeNoise (kBlock * 4, 5);
    for (const auto& c : cases)
    {
        BoostFilter requested, designed;
        requested.prepare (kHostRate);
        designed.prepare (kHostRate);

        auto requestedBuffer = bufferOf (input);
        auto designedBuffer = bufferOf (input);
        inBlocks (requestedBuffer, [&] (Block b) { requested.process (b, c.requestedHz, c.requestedHz, c.requestedQ, 18.0f); });
        inBlocks (designedBuffer, [&] (Block b) { designed.process (b, c.designedHz, c.designedHz, c.designedQ, 18.0f); });

        for (int i = 0; i < requestedBuffer.getNumSamples(); ++i)
            ASSERT_EQ (requestedBuffer.getSample (0, i), designedBuffer.getSample (0, i)) << c.requestedHz << " Hz, sample " << i;
    }
}

TEST (BoostFilter, RingsOutToExactSilenceWithoutDenormals)
{
    // Deliberately without the flush-to-zero mode the processor sets: the filter's own
    // flushing of tiny state values must be enough.
    BoostFilter boost;
    boost.prepare (kHostRate);

    auto loud = bufferOf (test::makeNoise ((int) kHostRate / 2, 9, 1.0f), 2);
    inBlocks (loud, [&] (Block b) { boost.process (b, 80.0f, 80.0f, 12.0f, 18.0f); });

    juce::AudioBuffer<float> silence (2, (int) kHostRate * 2);
    silence.clear();
    inBlocks (silence, [&] (Block b) { boost.process (b, 80.0f, 80.0f, 12.0f, 18.0f); });

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < silence.getNumSamples(); ++i)
            ASSERT_TRUE (isCleanSample (silence.getSample (ch, i))) << "channel " << ch << " sample " << i;
        EXPECT_EQ (silence.getSample (ch, silence.getNumSamples() - 1), 0.0f);
    }
}

//==============================================================================
TEST (Saturator, DriveFollowsTheAmountUpToTwentyOneDecibels)
{
    struct Case { float amount; float driveDb; };
    const Case cases[] { { 0.0f, 0.0f }, { 0.25f, 5.683937f }, { 0.5f, 13.058258f },
                         { 0.7f, 19.428579f }, { 1.0f, 20.997988f }, { 1.5f, 20.997988f } };

    for (const auto& c : cases)
        EXPECT_NEAR (Saturator::driveDb (c.amount), c.driveDb, 1e-4f) << "amount " << c.amount;
}

TEST (Saturator, CrossfadesTheCurvesAtEqualPower)
{
    struct Case { float amount; float a, b, c; };
    const Case cases[] { { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.35f, 1.0f, 0.0f, 0.0f },
                         { 0.40f, 0.70710678f, 0.70710678f, 0.0f }, { 0.45f, 0.0f, 1.0f, 0.0f },
                         { 0.7f, 0.0f, 1.0f, 0.0f }, { 1.0f, 0.0f, 0.8660254f, 0.5f } };

    for (const auto& c : cases)
    {
        const auto weights = Saturator::curveWeights (c.amount);
        EXPECT_NEAR (weights.a, c.a, 1e-6f) << "amount " << c.amount;
        EXPECT_NEAR (weights.b, c.b, 1e-6f) << "amount " << c.amount;
        EXPECT_NEAR (weights.c, c.c, 1e-6f) << "amount " << c.amount;
        EXPECT_NEAR (weights.a * weights.a + weights.b * weights.b + weights.c * weights.c, 1.0f, 1e-6f);
    }

    // A finished fade must leave exactly nothing, or the curve keeps being computed.
    EXPECT_EQ (Saturator::curveWeights (0.45f).a, 0.0f);
    EXPECT_EQ (Saturator::curveWeights (0.6f).c, 0.0f);
}

/** The saturator's transfer curve as specified, in double precision. */
double referenceShape (double amount, double x)
{
    const auto a = std::clamp (amount, 0.0, 1.0);
    const auto linearDb = 30.0 * std::pow (a, 1.2);
    const auto driveDb = linearDb <= 18.0 ? linearDb : 18.0 + 3.0 * std::tanh ((linearDb - 18.0) / 3.0);
    const auto h = std::pow (10.0, driveDb / 20.0) * x;

    const auto halfPi = juce::MathConstants<double>::halfPi;
    const auto t1 = std::clamp ((a - 0.35) / 0.1, 0.0, 1.0);
    const auto t2 = std::clamp ((a - 0.7) / 0.9, 0.0, 1.0);
    const auto wA = std::cos (t1 * halfPi) * std::cos (t2 * halfPi);
    const auto wB = std::sin (t1 * halfPi) * std::cos (t2 * halfPi);
    const auto wC = std::sin (t2 * halfPi);

    const auto curveA = std::tanh (h + 0.12) - std::tanh (0.12);
    const auto b = h > 0.0 ? 1.0 - std::exp (-h) : -0.85 * (1.0 - std::exp (0.7 * h));
    const auto curveB = 0.5 * b + 0.5 * std::clamp (h, -1.0, 1.0);
    const auto c = std::sin (2.4 * std::tanh (h / 2.4) * halfPi);
    const auto curveC = 0.82 * c + 0.18 * std::abs (c);

    return wA * curveA + wB * curveB + wC * curveC;
}

/** One sample through a freshly reset saturator: its DC blocker passes a first sample unchanged,
    so this reads the transfer curve at the amount's settled drive. */
float shapeOnce (Saturator& saturator, float amount, float x)
{
    saturator.setZovaz (amount);
    saturator.reset();
    float sample = x;
    float* channel[] { &sample };
    saturator.process (Block (channel, 1, 1));
    return sample;
}

TEST (Saturator, ShapesLikeTheSpecifiedCurvesAtEveryAmount)
{
    Saturator saturator;
    saturator.prepare (kRampRate, 1);

    for (const auto amount : { 0.0f, 0.2f, 0.38f, 0.4f, 0.45f, 0.6f, 0.85f, 1.0f })
        for (int step = -60; step <= 60; ++step)
        {
            const auto x = 0.025f * (float) step;
            EXPECT_NEAR (shapeOnce (saturator, amount, x), referenceShape (amount, x), 2e-6)
                << "amount " << amount << ", input " << x;
        }
}

TEST (Saturator, AtZeroAmountIsTheBiasedTanhAtUnityDrive)
{
    Saturator saturator;
    saturator.prepare (kRampRate, 1);

    constexpr float delta = 1e-3f;
    const auto slope = (shapeOnce (saturator, 0.0f, delta) - shapeOnce (saturator, 0.0f, -delta)) / (2.0f * delta);
    const auto tanhBias = std::tanh (0.12);
    EXPECT_NEAR (slope, 1.0 - tanhBias * tanhBias, 1e-4);
}

TEST (Saturator, DriveGlidesForTwentyMillisecondsAtTheRampRate)
{
    Saturator saturator;
    saturator.prepare (kRampRate, 1);
    saturator.setZovaz (1.0f);

    // Small enough for the first curve to be linear; the block's weights stay those of the
    // amount at its start, only the drive moves within it.
    auto buffer = bufferOf (nyquistTone (1e-5f, 10000));
    saturator.process (Block (buffer));

    const auto rampLength = (int) std::floor (0.16 * kHostRate);
    ASSERT_EQ (rampLength, 7680);
    const auto magnitude = [&] (int i) { return std::abs (buffer.getSample (0, i)); };

    EXPECT_LT (magnitude (rampLength - 3), magnitude (rampLength - 1) * (1.0f - 5e-5f)) << "still rising";
    EXPECT_NEAR (magnitude (rampLength + 1), magnitude (rampLength - 1), magnitude (rampLength - 1) * 1e-5f) << "arrived";
    EXPECT_NEAR (gainDb (magnitude (rampLength - 1), 1e-5f), Saturator::driveDb (1.0f) + gainDb (0.98573712f, 1.0f), 0.01);
}

TEST (Saturator, BlocksDcWithAFiveHertzCornerAtTheRampRate)
{
    Saturator saturator;
    saturator.prepare (kRampRate, 1);

    auto offset = bufferOf (std::vector<float> ((size_t) kRampRate, 0.25f));
    inBlocks (offset, [&] (Block b) { saturator.process (b); }, kBlock * 8);
    const auto* tail = offset.getReadPointer (0) + offset.getNumSamples() - 1000;
    EXPECT_LT (test::rms (tail, 1000), 1e-5);

    saturator.reset();
    auto tone = bufferOf (test::makeSine (5.0, kRampRate, (int) kRampRate * 2, 1e-4f));
    inBlocks (tone, [&] (Block b) { saturator.process (b); }, kBlock * 8);
    const auto amplitude = test::toneAmplitude (tone.getReadPointer (0) + (int) kRampRate, (int) kRampRate, 5.0, kRampRate);
    EXPECT_NEAR (gainDb ((float) amplitude, 1e-4f), gainDb (0.98573712f, 1.0f) - 3.0103, 0.02);
}

TEST (Saturator, ShapesTheSameSamplesWhateverTheVectorWidth)
{
    if (! Saturator::hasEightLanes())
        GTEST_SKIP() << "this processor has no eight-lane vectors";

    Saturator fourLanes, widest;
    fourLanes.prepare (kRampRate, 2, Saturator::VectorLanes::four);
    widest.prepare (kRampRate, 2, Saturator::VectorLanes::widest);

    int seed = 0;
    const auto expectSameSamples = [&] (const char* what, float amount)
    {
        // 517 samples a block leaves a tail that no vector fills.
        for (int block = 0; block < 4; ++block)
        {
            auto viaFour = bufferOf (test::makeNoise (517, ++seed, 1.5f), 2);
            auto viaWidest = viaFour;
            fourLanes.process (Block (viaFour));
            widest.process (Block (viaWidest));

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (std::equal (viaFour.getReadPointer (ch), viaFour.getReadPointer (ch) + 517,
                                         viaWidest.getReadPointer (ch)))
                    << what << " " << amount << ", block " << block << ", channel " << ch;
        }
    };

    // Each mix of curves the amount reaches, settled (warm; warm and clip; clip; clip and fold),
    // then gliding from there towards the opposite end.
    for (const auto amount : { 0.0f, 0.4f, 0.45f, 0.85f, 1.0f })
    {
        for (auto* saturator : { &fourLanes, &widest })
        {
            saturator->setZovaz (amount);
            saturator->reset();
        }
        expectSameSamples ("settled at", amount);

        for (auto* saturator : { &fourLanes, &widest })
            saturator->setZovaz (1.0f - amount);
        expectSameSamples ("gliding from", amount);
    }
}

//==============================================================================
void prepareCompressor (ZovazCompressor& compressor, float amount, float snap, double rate = kHostRate)
{
    compressor.prepare (rate);
    compressor.setZovazAndSnap (amount, snap);
}

/** The smoothed gain change per sample, read back from a steady tone of known amplitude. */
std::vector<double> changeDb (const juce::AudioBuffer<float>& output, const std::vector<float>& input, int start, int length)
{
    std::vector<double> change;
    for (int i = start; i < start + length; ++i)
        change.push_back (gainDb (output.getSample (0, i), input[(size_t) i]));
    return change;
}

TEST (ZovazCompressor, SettlesAtTheKneeLawOnASteadyTone)
{
    struct Case { float amount; float amplitude; double outputGainDb; double reductionDb; };
    // r = 0: 2:1 at 0 dB, no make-up. r = 1: 10:1 at -28 dB, 23.184 dB make-up. In between the
    // ratio is 2 + 8 r, the threshold -28 r dB and the make-up 0.92 of what the ratio takes at
    // 0 dB: 4:1 at -7 dB with 4.83 dB at r = 0.25, 6:1 at -14 dB with 10.733 dB at r = 0.5, 8:1
    // at -21 dB with 16.905 dB at r = 0.75. The steady detector level is 1.2 x the tone's
    // amplitude; the fifth case sits at the knee's centre, the last half a decibel past it.
    const Case cases[] { { 0.0f, 0.5f, 0.0, 0.0 }, { 0.0f, 2.0f, -3.802112, -3.802112 },
                         { 1.0f, 0.001f, 23.184, 0.0 }, { 1.0f, 0.1f, 14.558738, -8.625262 },
                         { 1.0f, 0.033175598f, 22.8465, -0.3375 },
                         { 0.25f, 0.5f, 2.907731, -1.922269 }, { 0.5f, 0.1f, 10.733333, 0.0 },
                         { 0.5f, 0.5f, 2.764146, -7.969188 }, { 0.75f, 0.07867174f, 16.321667, -0.583333 } };

    for (const auto& c : cases)
    {
        ZovazCompressor compressor;
        prepareCompressor (compressor, c.amount, 0.5f);
        auto buffer = bufferOf (nyquistTone (c.amplitude, (int) kHostRate), 2);
        inBlocks (buffer, [&] (Block b) { compressor.process (b); });

        const auto last = buffer.getNumSamples() - 1;
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (gainDb (buffer.getSample (ch, last), c.amplitude), c.outputGainDb, 0.005)
                << "amount " << c.amount << ", amplitude " << c.amplitude << ", channel " << ch;

        EXPECT_NEAR (compressor.getGainReductionDb(), c.reductionDb, 0.005) << "amount " << c.amount;
        EXPECT_LE (compressor.getGainReductionDb(), 0.0f);
    }
}

TEST (ZovazCompressor, BassBelowTheDetectorsHighPassDoesNotPumpIt)
{
    // At r = 1 the knee starts at -29.5 dB. A tone peaking at -12 dB is pulled down hard above
    // the detector's 120 Hz corner; at 40 Hz the second-order high-pass hears it 19.1 dB
    // quieter, at -31.2 dB, and leaves it alone. The audio itself is not filtered: the 40 Hz
    // tone comes out with the make-up alone.
    constexpr float amplitude = 0.25f;
    const auto settled = (int) kHostRate;

    const auto compressTone = [&] (double hz)
    {
        ZovazCompressor compressor;
        prepareCompressor (compressor, 1.0f, 0.5f);
        auto buffer = bufferOf (test::makeSine (hz, kHostRate, 2 * settled, amplitude), 2);
        inBlocks (buffer, [&] (Block b) { compressor.process (b); });
        const auto level = test::toneAmplitude (buffer.getReadPointer (1) + settled, settled, hz, kHostRate);
        return std::make_pair (compressor.getGainReductionDb(), gainDb ((float) level, amplitude));
    };

    const auto [bassReductionDb, bassGainDb] = compressTone (40.0);
    EXPECT_GT (bassReductionDb, -0.01f);
    EXPECT_NEAR (bassGainDb, 23.184, 0.01);

    EXPECT_LT (compressTone (1000.0).first, -12.0f);
}

/** Time constant of a one-pole approach, from the remaining distance at two samples. */
double timeConstantMs (double remainingFirst, double remainingLater, int samplesApart, double sampleRate)
{
    return 1000.0 * samplesApart / std::log (remainingFirst / remainingLater) / sampleRate;
}

TEST (ZovazCompressor, SnapSetsAttackAndReleaseTimes)
{
    struct Case { float snap; double attackMs; double releaseMs; };
    const Case cases[] { { 1.0f, 0.1, 25.0 }, { 0.0f, 2.0, 90.0 }, { 0.5f, 1.05, 57.5 } };
    constexpr double rate = 192000.0;

    for (const auto& c : cases)
    {
        // At r = 0 (0 dB threshold, 2:1, no make-up) a tone of amplitude 4 first meets the
        // detector at its peak level, 12.04 dB over: a target of -6.02 dB. Later the tone
        // drops to -40 dB, and once the RMS has fallen below the knee the target is 0.
        const auto loudSamples = (int) (0.3 * rate);
        auto input = nyquistTone (4.0f, loudSamples);
        const auto quiet = nyquistTone (0.01f, (int) (0.5 * rate));
        input.insert (input.end(), quiet.begin(), quiet.end());

        ZovazCompressor compressor;
        prepareCompressor (compressor, 0.0f, c.snap, rate);
        auto buffer = bufferOf (input);
        inBlocks (buffer, [&] (Block b) { compressor.process (b); });

        const auto attackTarget = -0.5 * 20.0 * std::log10 (4.0);
        const auto attackSamples = (int) std::round (c.attackMs * 1e-3 * rate);
        const auto attack = changeDb (buffer, input, 0, 2 * attackSamples + 1);
        EXPECT_NEAR (timeConstantMs (attackTarget - attack[(size_t) attackSamples / 2], attackTarget - attack[(size_t) 2 * attackSamples],
                                     2 * attackSamples - attackSamples / 2, rate),
                     c.attackMs, 0.03 * c.attackMs) << "snap " << c.snap;

        const auto releaseStart = loudSamples + (int) (0.05 * rate);
        const auto releaseSamples = (int) std::round (c.releaseMs * 1e-3 * rate);
        const auto release = changeDb (buffer, input, releaseStart, releaseSamples + 1);
        EXPECT_NEAR (timeConstantMs (release.front(), release.back(), releaseSamples, rate), c.releaseMs, 0.01 * c.releaseMs)
            << "snap " << c.snap;
    }
}

TEST (ZovazCompressor, AMovingAmountMovesTheGainThroughTheBlockWithoutAStep)
{
    // A quiet tone meets no threshold and hears the make-up alone; a loud one meets threshold
    // and ratio on their way too. No sample's gain may move by much more than the make-up's
    // even share of the block (23.184 dB over 512 samples), and one block later the gain
    // stands at the settled figure of r = 1.
    struct Case { float amplitude; double settledGainDb; };
    const Case cases[] { { 0.001f, 23.184 }, { 0.1f, 14.558738 } };
    const auto largestStepDb = 1.1 * 23.184 / kBlock;

    for (const auto& c : cases)
    {
        ZovazCompressor compressor;
        prepareCompressor (compressor, 0.0f, 1.0f);

        const auto settleSamples = (int) kHostRate;
        const auto input = nyquistTone (c.amplitude, settleSamples + 2 * kBlock);
        auto buffer = bufferOf (input, 2);
        Block whole (buffer);
        compressor.process (whole.getSubBlock (0, (size_t) settleSamples));
        compressor.setZovazAndSnap ({ 0.0f, 1.0f }, 1.0f);
        compressor.process (whole.getSubBlock ((size_t) settleSamples, kBlock));
        compressor.setZovazAndSnap (1.0f, 1.0f);
        compressor.process (whole.getSubBlock ((size_t) (settleSamples + kBlock), kBlock));

        const auto gain = changeDb (buffer, input, settleSamples - 1, 2 * kBlock + 1);
        for (size_t i = 1; i < gain.size(); ++i)
            ASSERT_LE (std::abs (gain[i] - gain[i - 1]), largestStepDb) << "amplitude " << c.amplitude << ", sample " << i;
        EXPECT_NEAR (gain.back(), c.settledGainDb, 0.005) << "amplitude " << c.amplitude;
    }
}

//==============================================================================
TEST (ZovazStage, SilenceAfterLoudInputStaysCleanInTheProcessorsFloatingPointMode)
{
    juce::ScopedNoDenormals noDenormals;

    Saturator saturator;
    saturator.prepare (kRampRate, 2);
    saturator.setZovaz (1.0f);
    saturator.reset();

    ZovazCompressor compressor;
    prepareCompressor (compressor, 1.0f, 1.0f);

    struct Stage { const char* name; double rate; std::function<void (Block)> process; };
    const Stage stages[] { { "saturator", kRampRate, [&] (Block b) { saturator.process (b); } },
                           { "compressor", kHostRate, [&] (Block b) { compressor.process (b); } } };

    for (const auto& stage : stages)
    {
        auto loud = bufferOf (test::makeNoise ((int) stage.rate / 2, 11, 4.0f), 2);
        inBlocks (loud, stage.process);

        juce::AudioBuffer<float> silence (2, (int) stage.rate * 4);
        silence.clear();
        inBlocks (silence, stage.process);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < silence.getNumSamples(); ++i)
                ASSERT_TRUE (isCleanSample (silence.getSample (ch, i))) << stage.name << ", channel " << ch << ", sample " << i;
            EXPECT_EQ (silence.getSample (ch, silence.getNumSamples() - 1), 0.0f) << stage.name;
        }
    }

    const auto reduction = compressor.getGainReductionDb();
    EXPECT_TRUE (std::isfinite (reduction));
    EXPECT_LE (reduction, 0.0f);
    EXPECT_GT (reduction, -1e-3f);
}

} // namespace
} // namespace cindral
