#include "engine/DryDelay.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

namespace cindral
{
namespace
{

// The dry path must line up with the oversampled path exactly as before: for whole and
// fractional delays, on both channels, across blocks of any length and a reset, the samples are
// those of JUCE's Thiran delay line, bit for bit.
TEST (DryDelay, GivesTheSamplesOfJucesThiranDelayLine)
{
    constexpr int kChannels = 2, kMaximum = 40, kSamples = 3000;
    juce::Random random (11);

    for (const auto delay : { 1.0f, 3.0f, 5.25f, 6.618f, 7.9f, 13.5f, 39.0f })
    {
        DryDelay ours;
        ours.prepare (kMaximum, kChannels);
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> reference;
        reference.setMaximumDelayInSamples (kMaximum);
        reference.prepare ({ 48000.0, 512, (juce::uint32) kChannels });

        juce::AudioBuffer<float> signal (kChannels, kSamples);
        for (int ch = 0; ch < kChannels; ++ch)
            for (int i = 0; i < kSamples; ++i)
                signal.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

        int done = 0;
        for (const auto length : { 1, 37, 512, 2, 900, 1548 })
        {
            if (done == 552)
            {
                ours.reset();
                reference.reset();
            }
            ours.setDelay (delay);
            reference.setDelay (delay);

            juce::AudioBuffer<float> expected (kChannels, length);
            for (int ch = 0; ch < kChannels; ++ch)
                for (int i = 0; i < length; ++i)
                {
                    reference.pushSample (ch, signal.getSample (ch, done + i));
                    expected.setSample (ch, i, reference.popSample (ch));
                }

            juce::AudioBuffer<float> delayed (kChannels, length);
            for (int ch = 0; ch < kChannels; ++ch)
                delayed.copyFrom (ch, 0, signal, ch, done, length);
            ours.process (delayed.getArrayOfWritePointers(), kChannels, length);

            for (int ch = 0; ch < kChannels; ++ch)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (delayed.getSample (ch, i), expected.getSample (ch, i))
                        << "delay " << delay << ", channel " << ch << ", sample " << done + i;
            done += length;
        }
    }
}

} // namespace
} // namespace cindral
