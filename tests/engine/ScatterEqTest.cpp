/*
 * Tests an equaliser of five peak bands whose frequencies, gains and widths are drawn from an
 * integer seed. The drawn numbers are checked first, then the response is measured with sines
 * against JUCE peak filters. The remaining tests compare whole output blocks sample for sample, to
 * tell when update designs new bands and when process passes the audio through. The order of calls
 * is prepare, then update, then process.
 */
#include "engine/ScatterEq.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace cindral
{
namespace
{

constexpr double kRate = 44100.0;
constexpr float kOn = 1.0f;
constexpr float kOff = 0.0f;

struct Controls
{
    float on;
    float amountPercent;
    float seed;
};

// The samples are a copy, processed in place and returned, so callers can still compare with their
// input. The stage itself is the caller's and carries its state into the next call.
std::vector<float> filtered (ScatterEq& eq, std::vector<float> samples, Controls controls)
{
    auto* pointer = samples.data();
    eq.update (controls.on, controls.amountPercent, controls.seed);
    eq.process (juce::dsp::AudioBlock<float> (&pointer, 1, samples.size()));
    return samples;
}

ScatterEq preparedEq (double sampleRate = kRate, int numChannels = 1)
{
    ScatterEq eq;
    eq.prepare (sampleRate, numChannels);
    return eq;
}

TEST (ScatterEq, SeedDrawsTheSameBandsEverywhere)
{
    // Worked through by hand in wrapping 32-bit arithmetic; seed 9999 and the higher bands
    // overflow the multiplications, and several draws start above 2^31.
    struct Case { int seed; int band; float freqHz; float gainDb; float q; };
    const Case cases[] {
        { 1, 0, 154.1679f, -15.9681f, 2.4192f },    { 1, 1, 293.8017f, -2.0239f, 1.0932f },
        { 1, 2, 826.4697f, 20.1273f, 2.7283f },     { 1, 3, 2826.0783f, 15.7013f, 2.3986f },
        { 1, 4, 7610.2283f, 8.8581f, 1.8286f },
        { 2, 0, 120.6922f, 0.5169f, 0.8483f },      { 2, 1, 229.6075f, -1.8878f, 1.0741f },
        { 2, 2, 533.8796f, 14.4681f, 2.3022f },     { 2, 3, 2712.3572f, 12.4480f, 2.1391f },
        { 2, 4, 3505.3292f, -18.9778f, 2.6449f },
        { 9999, 0, 101.8513f, 0.0618f, 0.7325f },   { 9999, 4, 6793.3878f, 12.4864f, 2.1422f },
    };

    for (const auto& c : cases)
    {
        const auto band = ScatterEq::drawBand (c.seed, c.band, 1.0f);
        // The tolerance is relative, as the draws run from about 100 Hz to several kHz: at 7610 Hz
        // it is 0.076 Hz.
        EXPECT_NEAR (band.freqHz, c.freqHz, 1.0e-5f * c.freqHz) << "seed " << c.seed << " band " << c.band;
        EXPECT_NEAR (band.gainDb, c.gainDb, 1.0e-3f) << "seed " << c.seed << " band " << c.band;
        EXPECT_NEAR (band.q, c.q, 1.0e-4f) << "seed " << c.seed << " band " << c.band;
    }
}

TEST (ScatterEq, HalfAmountHalvesEveryGainAndKeepsFrequencyAndWidth)
{
    for (int k = 0; k < ScatterEq::kNumBands; ++k)
    {
        const auto full = ScatterEq::drawBand (1, k, 1.0f);
        const auto half = ScatterEq::drawBand (1, k, 0.5f);
        EXPECT_EQ (half.freqHz, full.freqHz);
        EXPECT_EQ (half.q, full.q);
        EXPECT_FLOAT_EQ (half.gainDb, 0.5f * full.gainDb);
    }
}

TEST (ScatterEq, ResponseIsTheFiveDrawnBandsFittedToTheSampleRate)
{
    // At 16 kHz seed 1's top band (7610 Hz) lies above 0.45 x rate and is designed at 7200 Hz.
    for (const auto rate : { 44100.0, 16000.0 })
    {
        auto eq = preparedEq (rate, 2);
        eq.update (kOn, 100.0f, 1.0f);

        for (int k = 0; k < ScatterEq::kNumBands; ++k)
        {
            // Probes each band where it is designed, so the top band at 16 kHz is measured at 7200
            // Hz and not at 7610 Hz.
            const auto probeHz = juce::jmin ((double) ScatterEq::drawBand (1, k, 1.0f).freqHz, 0.45 * rate);

            // The bands run in series, so their magnitudes multiply, and each one also contributes
            // at the other bands' centres.
            double expected = 1.0;
            for (int j = 0; j < ScatterEq::kNumBands; ++j)
            {
                const auto band = ScatterEq::drawBand (1, j, 1.0f);
                const auto designHz = juce::jlimit (20.0f, (float) (0.45 * rate), band.freqHz);
                expected *= juce::dsp::IIR::Coefficients<float>::makePeakFilter (
                                rate, designHz, band.q, juce::Decibels::decibelsToGain (band.gainDb))
                                ->getMagnitudeForFrequency (probeHz, rate);
            }

            const auto numSamples = (int) rate;
            auto left = test::makeSine (probeHz, rate, numSamples);
            auto right = left;
            // Clears what the previous sine left in the filters. The design has to survive this,
            // as update ran only once, before the loop.
            eq.reset();
            float* pointers[] { left.data(), right.data() };
            eq.process (juce::dsp::AudioBlock<float> (pointers, 2, (size_t) numSamples));

            const auto settled = numSamples / 2;
            // Both levels are taken over the same second half, after the filters have settled.
            const auto measured = test::rms (left.data() + settled, numSamples - settled)
                                / test::rms (test::makeSine (probeHz, rate, numSamples).data() + settled, numSamples - settled);
            EXPECT_NEAR (juce::Decibels::gainToDecibels (measured), juce::Decibels::gainToDecibels (expected), 0.05)
                << "band " << k << " at " << rate;
            EXPECT_EQ (left, right);
        }
    }
}

TEST (ScatterEq, OffOrNoAmountLeavesTheBlockUntouched)
{
    // The last case is switched on, but 0.005 percent has to count as no amount.
    const Controls cases[] { { kOff, 100.0f, 1.0f }, { kOn, 0.0f, 1.0f }, { kOff, 0.0f, 42.0f }, { kOn, 0.005f, 3.0f } };

    for (const auto& controls : cases)
    {
        auto eq = preparedEq();
        // Runs noise at full amount first, so a stage that went on using its old design or filter
        // memory would alter the block.
        filtered (eq, test::makeNoise (2048, 3), { kOn, 100.0f, 5.0f });

        const auto in = test::makeNoise (4096, 4);
        EXPECT_EQ (filtered (eq, in, controls), in) << "on " << controls.on << ", amount " << controls.amountPercent;
    }
}

/** Two stages that have only heard silence hold no filter memory, so their outputs differ only
    through the bands they were designed with. */
class ScatterRedesign : public ::testing::Test
{
protected:
    // True when a stage moved from before to after gives exactly the samples of a fresh stage set
    // to reference. With after as the reference this asks whether the change took effect, with
    // before whether it was ignored.
    bool designedAlike (Controls before, Controls after, Controls reference)
    {
        auto changed = preparedEq();
        filtered (changed, std::vector<float> (1024), before);
        auto fresh = preparedEq();
        return filtered (changed, input, after) == filtered (fresh, input, reference);
    }

    const std::vector<float> input = test::makeNoise (4096, 9);
};

TEST_F (ScatterRedesign, NewSeedRedesigns)
{
    EXPECT_TRUE (designedAlike ({ kOn, 100.0f, 1.0f }, { kOn, 100.0f, 2.0f }, { kOn, 100.0f, 2.0f }));
    // The two seeds must also give different samples, or the line above would prove nothing.
    EXPECT_FALSE (designedAlike ({ kOn, 100.0f, 1.0f }, { kOn, 100.0f, 2.0f }, { kOn, 100.0f, 1.0f }));
}

TEST_F (ScatterRedesign, SeedIsRoundedToTheNearestInteger)
{
    EXPECT_TRUE (designedAlike ({ kOn, 100.0f, 1.0f }, { kOn, 100.0f, 1.4f }, { kOn, 100.0f, 1.0f }));
}

TEST_F (ScatterRedesign, AmountRedesignsOnlyWhenItMovedPastTheThreshold)
{
    // A move of 0.005 keeps the design made at 50, a move of 0.02 replaces it. The middle line
    // shows that even 0.005 would change the samples, so the first cannot pass by chance.
    EXPECT_TRUE (designedAlike ({ kOn, 50.0f, 1.0f }, { kOn, 50.005f, 1.0f }, { kOn, 50.0f, 1.0f }));
    EXPECT_FALSE (designedAlike ({ kOn, 50.0f, 1.0f }, { kOn, 50.005f, 1.0f }, { kOn, 50.005f, 1.0f }));
    EXPECT_TRUE (designedAlike ({ kOn, 50.0f, 1.0f }, { kOn, 50.02f, 1.0f }, { kOn, 50.02f, 1.0f }));
}

TEST_F (ScatterRedesign, SwitchingBackOnRedesignsAtTheCurrentAmount)
{
    // Amount and seed stay the same and only the switch changes, so switching on must itself be
    // enough to get the bands designed.
    EXPECT_TRUE (designedAlike ({ kOff, 80.0f, 7.0f }, { kOn, 80.0f, 7.0f }, { kOn, 80.0f, 7.0f }));
}

} // namespace
} // namespace cindral
