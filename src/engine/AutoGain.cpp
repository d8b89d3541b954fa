#include "engine/AutoGain.h"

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
    block.multiplyBy (gainRamp);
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
