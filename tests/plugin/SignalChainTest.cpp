#include "support/ProcessorHarness.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace cindral
{
namespace
{

using test::setParameter;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

juce::AudioBuffer<float> processInBlocks (CindralProcessor& processor, juce::AudioBuffer<float> audio)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < audio.getNumSamples(); start += kBlock)
    {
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

/** One second of a sine through a fresh processor with these settings, the last half second's
    RMS level in dB. */
double settledLevelDb (const std::vector<std::pair<const char*, float>>& settings)
{
    CindralProcessor processor;
    for (const auto& [id, value] : settings)
        setParameter (processor, id, value);
    processor.prepareToPlay (kRate, kBlock);

    const auto out = processInBlocks (processor, stereoOf (test::makeSine (440.0, kRate, (int) kRate, 0.1f)));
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
    const std::vector<std::pair<const char*, float>> tremolo { { "lfoVolOn", 1.0f }, { "lfoVolDepth", 100.0f },
                                                                { "lfoDiv", 3.0f }, { "lfoRateHz", 8.0f } };
    auto withTremolo = tremolo;
    withTremolo.push_back ({ "autoGain", 1.0f });

    EXPECT_LT (settledLevelDb (withTremolo), settledLevelDb ({ { "autoGain", 1.0f } }) - 3.0);
}

} // namespace
} // namespace cindral
