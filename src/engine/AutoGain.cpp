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

void AutoGain::prepare (double sampleRate, int newCellSamples)
{
    cellSamples = juce::jmax (1, newCellSamples);
    inputMeter.prepare (sampleRate);
    outputMeter.prepare (sampleRate);
    cellWeight = (float) std::exp (-cellSamples / (juce::jmax (sampleRate, 1.0) * kAveragingSeconds));
    gainRamp.reset (sampleRate, kGainRampSeconds);
    reset();
}

void AutoGain::reset()
{
    inputMeter.reset();
    outputMeter.reset();
    samplesIntoCell = 0;
    gainRamp.setCurrentAndTargetValue (1.0f);
}

void AutoGain::process (juce::dsp::AudioBlock<const float> input, juce::dsp::AudioBlock<float> wet, bool enabled)
{
    if (! enabled)
        gainRamp.setTargetValue (1.0f);

    const auto numSamples = juce::jmin (input.getNumSamples(), wet.getNumSamples());
    for (size_t start = 0; start < numSamples;)
    {
        const auto length = juce::jmin (numSamples - start, (size_t) (cellSamples - samplesIntoCell));
        auto run = wet.getSubBlock (start, length);

        // The wet side is measured before any gain of this stage, so the correction never
        // chases itself; an aim takes effect from the next cell on, wherever the block ends.
        LoudnessMeter::measureTogether (inputMeter, input.getSubBlock (start, length), outputMeter, run);

        if (enabled)
            applyGainRamp (run);
        else
            gainRamp.skip ((int) length);

        samplesIntoCell = (samplesIntoCell + (int) length) % cellSamples;
        if (samplesIntoCell == 0)
        {
            inputMeter.completeCell (cellWeight);
            outputMeter.completeCell (cellWeight);
            if (enabled)
                aimAtInputLoudness();
        }

        start += length;
    }
}

void AutoGain::applyGainRamp (juce::dsp::AudioBlock<float> block) noexcept
{
    // A settled ramp is one gain for every sample.
    if (! gainRamp.isSmoothing())
    {
        block.multiplyBy (gainRamp.getTargetValue());
        return;
    }

    // A moving ramp steps once per sample index; its gains are gathered a chunk at a time so that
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
