#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace cindral
{
namespace
{

using test::setParameter;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

/** Runs audio through the processor in host blocks; beforeBlock, when given, sees each block's
    first sample index first (to move a control there). */
juce::AudioBuffer<float> processInBlocks (CindralProcessor& processor, juce::AudioBuffer<float> audio,
                                          const std::function<void (int)>& beforeBlock = {})
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += kBlock)
    {
        if (beforeBlock)
            beforeBlock (start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                        juce::jmin (kBlock, audio.getNumSamples() - start));
        processor.processBlock (block, midi);
    }
    return audio;
}

juce::AudioBuffer<float> stereoOf (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer (2, (int) samples.size());
    for (int ch = 0; ch < 2; ++ch)
        buffer.copyFrom (ch, 0, samples.data(), (int) samples.size());
    return buffer;
}

/** The chain's response to a small impulse, which keeps every stage in its linear range. */
std::vector<float> impulseResponse (float mixPercent, const test::OversamplingCase& oversampling, int& latency)
{
    CindralProcessor processor;
    setParameter (processor, "zovaz", 0.0f);
    setParameter (processor, "autoGain", 0.0f);
    setParameter (processor, "mix", mixPercent);
    test::prepareAs (processor, oversampling, kRate, kBlock);
    latency = processor.getLatencySamples();

    std::vector<float> impulse (8192, 0.0f);
    impulse[0] = 0.01f;
    const auto out = processInBlocks (processor, stereoOf (impulse));
    return { out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples() };
}

double responseDb (const std::vector<float>& response, double freqHz)
{
    const auto n = (int) response.size();
    const auto magnitude = test::toneAmplitude (response.data(), n, freqHz, kRate) * n / 2.0;
    return juce::Decibels::gainToDecibels (magnitude / 0.01, -200.0);
}

class EndToEnd : public ::testing::TestWithParam<test::OversamplingCase>
{
};

TEST_P (EndToEnd, HotSineStaysFiniteAndBelowFullScale)
{
    CindralProcessor processor;
    setParameter (processor, "zovaz", 100.0f);
    setParameter (processor, "output", 24.0f);
    test::prepareAs (processor, GetParam(), kRate, kBlock);

    const auto out = processInBlocks (processor, stereoOf (test::makeSine (220.0, kRate, 48000, 0.95f)));

    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const auto sample = out.getSample (ch, i);
            ASSERT_TRUE (std::isfinite (sample)) << "sample " << i;
            ASSERT_LT (std::abs (sample), 1.0f) << "sample " << i;
        }

    EXPECT_GT (out.getRMSLevel (0, 24000, 24000), 0.5f);
}

TEST_P (EndToEnd, WetPathPeaksAtTheReportedLatency)
{
    int latency = 0;
    const auto wet = impulseResponse (100.0f, GetParam(), latency);

    const auto peak = std::max_element (wet.begin(), wet.end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_NEAR ((int) std::distance (wet.begin(), peak), latency, 1);
}

TEST_P (EndToEnd, HalfMixShowsNoCombNotch)
{
    int latency = 0;
    const auto half = impulseResponse (50.0f, GetParam(), latency);

    // Dry and wet out of step by even one sample would cancel towards the top of this range.
    for (double freq = 40.0; freq <= 12000.0; freq *= 1.12)
        EXPECT_GT (responseDb (half, freq), -1.5) << freq << " Hz";
}

// Live at each Quality, and bounced at each render choice the Quality does not already cover.
INSTANTIATE_TEST_SUITE_P (SignalChain, EndToEnd,
                          ::testing::Values (test::OversamplingCase { 0 }, test::OversamplingCase { 1 }, test::OversamplingCase { 2 },
                                             test::OversamplingCase { 0, 2 },
                                             test::OversamplingCase { 1, CindralProcessor::kRenderLinearPhase8x }));

TEST (SignalChain, LfoPushedBoostIsClampedForDesignButReportedUnclamped)
{
    CindralProcessor processor;
    setParameter (processor, "freq", 12000.0f);
    setParameter (processor, "lfoFreqOn", 1.0f);
    setParameter (processor, "lfoFreqDepth", 100.0f);
    setParameter (processor, "lfoShape", 4.0f);
    processor.prepareToPlay (kRate, kBlock);

    const auto out = processInBlocks (processor, stereoOf (test::makeSine (1000.0, kRate, kBlock, 0.3f)));

    // A square at the start of its cycle is +1: two octaves up.
    EXPECT_FLOAT_EQ (processor.getVisualState().freqHz.load(), 48000.0f);
    for (int i = 0; i < out.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
}

// DRIVE on Mid or Side drives only that half of the pair: the other half comes out untouched, at
// the latency the host is told, in line with the driven half and the dry path.
TEST (SignalChain, TheHalfOfTheStereoPairThatIsNotDrivenPassesUntouchedAtTheReportedLatency)
{
    struct Case
    {
        const char* name;
        float placement;
        float rightSign; // the input's right channel: -1 a pure side signal, +1 a pure mid one
    };

    for (const auto& c : { Case { "Mid drive, side signal", 1.0f, -1.0f }, Case { "Side drive, mid signal", 2.0f, 1.0f } })
    {
        SCOPED_TRACE (c.name);
        CindralProcessor processor;
        setParameter (processor, "drivePlace", c.placement);
        setParameter (processor, "zovaz", 100.0f);
        setParameter (processor, "autoGain", 0.0f);
        processor.prepareToPlay (kRate, kBlock);
        const auto latency = processor.getLatencySamples();
        ASSERT_GT (latency, 0);

        const auto tone = test::makeSine (330.0, kRate, kBlock * 16, 0.2f);
        auto input = stereoOf (tone);
        input.applyGain (1, 0, input.getNumSamples(), c.rightSign);
        const auto out = processInBlocks (processor, input);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = kBlock * 4; i < out.getNumSamples(); ++i)
                ASSERT_NEAR (out.getSample (ch, i), input.getSample (ch, i - latency), 1.0e-4f) << "channel " << ch << ", sample " << i;
    }
}

using Settings = std::vector<std::pair<const char*, float>>;

std::unique_ptr<CindralProcessor> preparedWith (const Settings& settings)
{
    auto processor = std::make_unique<CindralProcessor>();
    for (const auto& [id, value] : settings)
        setParameter (*processor, id, value);
    processor->prepareToPlay (kRate, kBlock);
    return processor;
}

/** One second of a sine through a fresh processor with these settings, the last half second's
    RMS level in dB. */
double settledLevelDb (const Settings& settings)
{
    const auto out = processInBlocks (*preparedWith (settings), stereoOf (test::makeSine (440.0, kRate, (int) kRate, 0.1f)));
    const auto half = out.getNumSamples() / 2;
    return juce::Decibels::gainToDecibels (out.getRMSLevel (0, half, half), -200.0f);
}

// OUTPUT trims dry and wet alike: 6 dB down at every mix, the dry path's included.
TEST (SignalChain, OutputTrimsTheDryAndTheWetPathAlike)
{
    for (const auto mix : { 0.0f, 50.0f, 100.0f })
    {
        const auto untrimmed = settledLevelDb ({ { "mix", mix }, { "autoGain", 0.0f } });
        const auto trimmed = settledLevelDb ({ { "mix", mix }, { "autoGain", 0.0f }, { "output", -6.0f } });
        EXPECT_NEAR (trimmed - untrimmed, -6.0, 0.05) << "mix " << mix;
    }
}

// Auto gain matches the wet path before the LFO's tremolo: the tremolo's cut is heard, not made
// up for (it would be, were auto gain to measure after it).
TEST (SignalChain, AutoGainActsBeforeTheLfosVolume)
{
    const Settings tremolo { { "lfoVolOn", 1.0f }, { "lfoVolDepth", 100.0f }, { "lfoDiv", 3.0f }, { "lfoRateHz", 8.0f } };
    auto withTremolo = tremolo;
    withTremolo.push_back ({ "autoGain", 1.0f });

    EXPECT_LT (settledLevelDb (withTremolo), settledLevelDb ({ { "autoGain", 1.0f } }) - 3.0);
}

// DRIVE on Mid encodes m = (L + R) / 2 and s = (L - R) / 2, drives m on both channels and
// decodes L = m' + s, R = m' - s; on Side it drives s and decodes L = m + s', R = m - s'. The
// driven half thus comes out as it would on Stereo with that half on both channels, and the
// other half is added back at the reported latency.
TEST (SignalChain, MidOrSideDriveDrivesThatHalfAloneAndDecodesThePairAroundIt)
{
    const auto numSamples = kBlock * 16;
    const auto left = test::makeSine (330.0, kRate, numSamples, 0.08f);
    const auto right = test::makeSine (520.0, kRate, numSamples, 0.05f);
    std::vector<float> mid, side;
    for (size_t i = 0; i < left.size(); ++i)
    {
        mid.push_back (0.5f * (left[i] + right[i]));
        side.push_back (0.5f * (left[i] - right[i]));
    }

    struct Case
    {
        const char* name;
        float placement;
        const std::vector<float>& driven;
        const std::vector<float>& other;
        float rightDrivenSign, rightOtherSign;
    };

    // OUTPUT trims the driven half and the other alike, and keeps the safety clipper out of it.
    const Settings drive { { "zovaz", 100.0f }, { "autoGain", 0.0f }, { "output", -12.0f } };
    const auto trim = juce::Decibels::decibelsToGain (-12.0f);
    for (const auto& c : { Case { "Mid", 1.0f, mid, side, 1.0f, -1.0f }, Case { "Side", 2.0f, side, mid, -1.0f, 1.0f } })
    {
        SCOPED_TRACE (c.name);
        auto placed = drive;
        placed.push_back ({ "drivePlace", c.placement });
        auto processor = preparedWith (placed);
        const auto latency = processor->getLatencySamples();

        juce::AudioBuffer<float> input (2, numSamples);
        input.copyFrom (0, 0, left.data(), numSamples);
        input.copyFrom (1, 0, right.data(), numSamples);
        const auto out = processInBlocks (*processor, input);
        const auto alone = processInBlocks (*preparedWith (drive), stereoOf (c.driven));
        const auto settled = kBlock * 4;
        ASSERT_LT (out.getMagnitude (settled, numSamples - settled), 0.891f) << "the safety clipper must stay out of it";

        for (int i = settled; i < numSamples; ++i)
        {
            const auto driven = alone.getSample (0, i);
            const auto other = trim * c.other[(size_t) (i - latency)];
            ASSERT_NEAR (out.getSample (0, i), driven + other, 1.0e-4f) << "left, sample " << i;
            ASSERT_NEAR (out.getSample (1, i), c.rightDrivenSign * driven + c.rightOtherSign * other, 1.0e-4f) << "right, sample " << i;
        }
    }
}

double levelDb (const juce::AudioBuffer<float>& audio, double fromSeconds, double seconds)
{
    return juce::Decibels::gainToDecibels (audio.getRMSLevel (0, (int) (fromSeconds * kRate), (int) (seconds * kRate)), -200.0f);
}

// The LFO on zovaz only ever lowers it: at the LFO's positive peak the control's own amount
// plays, at its negative peak with 50 % depth half of it.
TEST (SignalChain, LfoOnZovazKeepsTheAmountAtItsPositivePeakAndHalvesItAtItsNegativePeak)
{
    // A square at 1 Hz stands at +1 for the first half second and at -1 for the second.
    const Settings modulated { { "zovaz", 80.0f }, { "autoGain", 0.0f }, { "lfoZovazOn", 1.0f }, { "lfoZovazDepth", 50.0f },
                               { "lfoShape", 4.0f }, { "lfoDiv", 3.0f }, { "lfoRateHz", 1.0f } };
    const auto tone = stereoOf (test::makeSine (300.0, kRate, (int) kRate, 0.001f));
    const auto out = processInBlocks (*preparedWith (modulated), tone);
    const auto full = processInBlocks (*preparedWith ({ { "zovaz", 80.0f }, { "autoGain", 0.0f } }), tone);
    const auto half = processInBlocks (*preparedWith ({ { "zovaz", 40.0f }, { "autoGain", 0.0f } }), tone);

    // Each look starts 0.2 s into its half, once the drive and the compressor have moved.
    const auto positivePeak = 0.2, negativePeak = 0.7, look = 0.25;
    ASSERT_GT (levelDb (full, positivePeak, look) - levelDb (half, positivePeak, look), 3.0) << "the amounts must sound apart";
    EXPECT_NEAR (levelDb (out, positivePeak, look), levelDb (full, positivePeak, look), 0.1);
    EXPECT_NEAR (levelDb (out, negativePeak, look), levelDb (half, negativePeak, look), 0.1);
}

// A control glides to a new value over its ramp: FREQUENCY over 50 ms, FOCUS, MIX and OUTPUT
// over 20 ms. Until the ramp ends the output differs from one that stood at the new value all
// along; a few milliseconds after it hardly at all (the filters' memories of the glide fade).
TEST (SignalChain, ControlsGlideToANewValueOverTheirRampLengths)
{
    struct Case { const char* id; float from, to; double rampSeconds; };
    const Case cases[] { { "freq", 1000.0f, 2000.0f, 0.05 }, { "resonance", 4.0f, 0.5f, 0.02 },
                         { "mix", 100.0f, 0.0f, 0.02 }, { "output", 0.0f, -12.0f, 0.02 } };

    // At this zovaz a quiet 2 kHz tone hears the boost's frequency and focus and stays below the
    // compressor's knee.
    const Settings base { { "zovaz", 20.0f }, { "autoGain", 0.0f } };
    constexpr int moveAt = kBlock * 47;
    const auto tone = stereoOf (test::makeSine (2000.0, kRate, moveAt + (int) (0.1 * kRate), 0.05f));

    for (const auto& c : cases)
    {
        auto from = base, to = base;
        from.push_back ({ c.id, c.from });
        to.push_back ({ c.id, c.to });
        auto moving = preparedWith (from);
        const auto moved = processInBlocks (*moving, tone, [&] (int start) { if (start == moveAt) setParameter (*moving, c.id, c.to); });
        const auto standing = processInBlocks (*preparedWith (to), tone);

        const auto largestDifference = [&] (double fromSeconds, double toSeconds)
        {
            auto largest = 0.0f;
            for (auto i = moveAt + (int) (fromSeconds * kRate); i < moveAt + (int) (toSeconds * kRate); ++i)
                largest = juce::jmax (largest, std::abs (moved.getSample (0, i) - standing.getSample (0, i)));
            return largest;
        };

        const auto atTheStart = largestDifference (0.0, 0.25 * c.rampSeconds);
        EXPECT_GT (largestDifference (0.8 * c.rampSeconds, 0.95 * c.rampSeconds), 0.15f * atTheStart) << c.id << " still on its way";
        EXPECT_LT (largestDifference (c.rampSeconds + 0.005, c.rampSeconds + 0.015), 0.03f * atTheStart) << c.id << " arrived";
    }
}

// The low cut runs before the compressor: what it takes away, the compressor no longer hears.
// A loud 200 Hz tone pulls the compressor down; a 400 Hz low cut takes it 12 dB down first, below
// the knee.
TEST (SignalChain, TheCompressorHearsWhatTheLowCutLeaves)
{
    const auto deepestReductionDb = [] (float lowCutHz)
    {
        auto processor = preparedWith ({ { "zovaz", 50.0f }, { "freq", 4000.0f }, { "autoGain", 0.0f }, { "lowcutFreq", lowCutHz } });
        processInBlocks (*processor, stereoOf (test::makeSine (200.0, kRate, (int) kRate, 0.1f)));
        return processor->getVisualState().gainReductionDb.load();
    };

    EXPECT_LT (deepestReductionDb (0.0f), -4.0f);
    EXPECT_GT (deepestReductionDb (400.0f), -0.5f);
}

} // namespace
} // namespace cindral
