#include "engine/StereoSection.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace cindral
{
namespace
{

using Coefficients = juce::dsp::IIR::Coefficients<float>;

/** Noise that falls from full scale to 1e-12 over `fadeSamples`, then silence: the states pass
    through the 1e-8 at which both filters set them to zero at the end of a call. */
juce::AudioBuffer<float> fadingNoise (int numChannels, int numSamples, int fadeSamples, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    signal.clear();
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < fadeSamples; ++i)
            signal.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * std::pow (1.0e-12f, (float) i / (float) fadeSamples));
    return signal;
}

// Both channels filtered side by side must be, sample for sample, what JUCE's filter gives each
// channel alone, over calls of any length (each ending with the snap to zero), for designs
// given either way, and for a mono signal passed as both sides.
TEST (StereoSection, GivesEachChannelTheSamplesOfJucesFilter)
{
    constexpr int kSamples = 4000, kFadeSamples = 2000;
    const auto peak = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter (48000.0, 1000.0f, 2.0f, 8.0f);
    const Coefficients::Ptr designs[] { new Coefficients (peak), Coefficients::makeHighPass (48000.0, 120.0f, 0.7071f),
                                        Coefficients::makeHighShelf (44100.0, 1681.974f, 0.707f, 1.585f) };

    for (int designIndex = 0; designIndex < 3; ++designIndex)
    {
        for (const auto numChannels : { 1, 2 })
        {
            StereoSection ours;
            if (designIndex == 0)
                ours.setCoefficients (peak);
            else
                ours.setCoefficients (*designs[designIndex]);

            std::vector<juce::dsp::IIR::Filter<float>> reference ((size_t) numChannels);
            for (auto& filter : reference)
                filter.coefficients = designs[designIndex];

            const auto signal = fadingNoise (numChannels, kSamples, kFadeSamples, 5 + designIndex);
            auto filtered = signal, expected = signal;
            int done = 0;
            for (const auto length : { 1, 37, 512, 2, 900, 1548, 1000 })
            {
                auto* left = filtered.getWritePointer (0, done);
                ours.process (left, numChannels == 2 ? filtered.getWritePointer (1, done) : left, (size_t) length);

                for (int ch = 0; ch < numChannels; ++ch)
                {
                    juce::dsp::AudioBlock<float> block (expected);
                    auto run = block.getSingleChannelBlock ((size_t) ch).getSubBlock ((size_t) done, (size_t) length);
                    reference[(size_t) ch].process (juce::dsp::ProcessContextReplacing<float> (run));
                }
                done += length;
            }

            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < kSamples; ++i)
                    ASSERT_EQ (filtered.getSample (ch, i), expected.getSample (ch, i))
                        << "design " << designIndex << ", " << numChannels << " channels, channel " << ch << ", sample " << i;
            EXPECT_EQ (filtered.getSample (0, kSamples - 1), 0.0f) << "the states must have been set to zero, for the case to test it";
        }
    }
}

} // namespace
} // namespace cindral
