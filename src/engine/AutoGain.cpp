#include "engine/AutoGain.h"

#include <array>

namespace cindral
{

namespace
{
    constexpr double kAveragingSeconds = 0.4;
    constexpr double kGainRampSeconds = 0.2;
    constexpr float kMaxCorrectionDb = 18.0f;
    constexpr float kSilentMeanSquare = 1.0e-7f;
    constexpr float kFloorDb = -100.0f;
    constexpr float kLoudnessOffsetDb = -0.691f;
    constexpr size_t kChunkSamples = 128;

    float loudnessOf (float meanSquare) noexcept
    {
        return juce::Decibels::gainToDecibels (std::sqrt (juce::jmax (meanSquare, 1.0e-20f)), kFloorDb)
             + kLoudnessOffsetDb;
    }
}

void AutoGain::prepare (double sampleRate, int numChannels)
{
    inputMeter.prepare (sampleRate, numChannels);
    outputMeter.prepare (sampleRate, numChannels);
    averagingCoefficient = (float) std::exp (-1.0 / (juce::jmax (sampleRate, 1.0) * kAveragingSeconds));
    gainRamp.reset (sampleRate, kGainRampSeconds);
    gainRamp.setCurrentAndTargetValue (1.0f);
}

void AutoGain::reset()
{
    inputMeter.reset();
    outputMeter.reset();
    gainRamp.setCurrentAndTargetValue (1.0f);
}

void AutoGain::measureInput (juce::dsp::AudioBlock<const float> block)
{
    inputMeter.measure (block, averagingCoefficient);
}

void AutoGain::process (juce::dsp::AudioBlock<float> block, bool enabled)
{
    // Measured before any gain of this stage, so the correction never chases itself.
    outputMeter.measure (block, averagingCoefficient);

    if (! enabled)
    {
        gainRamp.setTargetValue (1.0f);
        gainRamp.skip ((int) block.getNumSamples());
        return;
    }

    aimAtInputLoudness();
    applyGainRamp (block);
}

void AutoGain::applyGainRamp (juce::dsp::AudioBlock<float> block) noexcept
{
    // The ramp steps once per sample index; its gains are gathered a chunk at a time so that
    // every channel is then multiplied in one vector loop.
    std::array<float, kChunkSamples> gains;
    for (size_t start = 0; start < block.getNumSamples(); start += kChunkSamples)
    {
        const auto length = juce::jmin (kChunkSamples, block.getNumSamples() - start);
        for (size_t i = 0; i < length; ++i)
            gains[i] = gainRamp.getNextValue();

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (block.getChannelPointer (ch) + start, gains.data(), (int) length);
    }
}

void AutoGain::aimAtInputLoudness() noexcept
{
    const auto inputMeanSquare = inputMeter.getMeanSquare();
    const auto outputMeanSquare = outputMeter.getMeanSquare();

    // Silence on either side says nothing about loudness: keep the last correction.
    if (inputMeanSquare <= kSilentMeanSquare || outputMeanSquare <= kSilentMeanSquare)
        return;

    const auto correctionDb = juce::jlimit (-kMaxCorrectionDb, kMaxCorrectionDb,
                                            loudnessOf (inputMeanSquare) - loudnessOf (outputMeanSquare));
    gainRamp.setTargetValue (juce::Decibels::decibelsToGain (correctionDb));
}

} // namespace cindral
