#include "engine/AutoGain.h"

#include <array>

namespace cindral
{

namespace
{
    constexpr double kAveragingSeconds = 0.4;
    constexpr double kGainRampSeconds = 0.2;
    constexpr double kMinWarmUpMemorySeconds = 0.002;
    constexpr float kMaxCorrectionDb = 18.0f;
    constexpr float kSilentMeanSquare = 1.0e-7f;
    constexpr float kFloorDb = -100.0f;
    constexpr float kLoudnessOffsetDb = -0.691f;
    constexpr size_t kChunkSamples = 128;
    const float kMinGain = juce::Decibels::decibelsToGain (-kMaxCorrectionDb);
    const float kMaxGain = juce::Decibels::decibelsToGain (kMaxCorrectionDb);

    float loudnessOf (float meanSquare) noexcept
    {
        return juce::Decibels::gainToDecibels (std::sqrt (juce::jmax (meanSquare, 1.0e-20f)), kFloorDb)
             + kLoudnessOffsetDb;
    }
}

void AutoGain::prepare (double newSampleRate, int newCellSamples)
{
    sampleRate = juce::jmax (newSampleRate, 1.0);
    cellSamples = juce::jmax (1, newCellSamples);
    inputMeter.prepare (sampleRate);
    outputMeter.prepare (sampleRate);
    cellWeight = (float) std::exp (-cellSamples / (juce::jmax (sampleRate, 1.0) * kAveragingSeconds));
    warmUpCells = (int) std::ceil (juce::jmax (sampleRate, 1.0) * kAveragingSeconds / cellSamples);
    gainRamp.reset (sampleRate, kGainRampSeconds);
    reset();
}

void AutoGain::reset()
{
    inputMeter.reset();
    outputMeter.reset();
    samplesIntoCell = 0;
    gainRamp.setCurrentAndTargetValue (1.0f);
    warmUpCellsLeft = warmUpCells;
    heardInput = heardWet = cellSumInput = cellSumWet = 0.0;
    heardSamples = 0;
}

void AutoGain::process (juce::dsp::AudioBlock<const float> input, juce::dsp::AudioBlock<float> wet, bool enabled)
{
    // Warming up belongs to a start with the stage on; switched on later, it ramps as always.
    if (! enabled)
    {
        gainRamp.setTargetValue (1.0f);
        warmUpCellsLeft = 0;
    }

    const auto numSamples = juce::jmin (input.getNumSamples(), wet.getNumSamples());
    for (size_t start = 0; start < numSamples;)
    {
        const auto length = juce::jmin (numSamples - start, (size_t) (cellSamples - samplesIntoCell));
        auto run = wet.getSubBlock (start, length);

        if (warmUpCellsLeft > 0)
        {
            warmUp (input.getSubBlock (start, length), run);
        }
        else
        {
            // The wet side is measured before any gain of this stage, so the correction never
            // chases itself; an aim takes effect from the next cell on, wherever the block ends.
            LoudnessMeter::measureTogether (inputMeter, input.getSubBlock (start, length), outputMeter, run);

            if (enabled)
                applyGainRamp (run);
            else
                gainRamp.skip ((int) length);
        }

        samplesIntoCell = (samplesIntoCell + (int) length) % cellSamples;
        if (samplesIntoCell == 0)
            completeCell (enabled);

        start += length;
    }
}

void AutoGain::warmUp (juce::dsp::AudioBlock<const float> input, juce::dsp::AudioBlock<float> wet) noexcept
{
    // Sample by sample, so that each sample's gain knows the loudness up to itself. The average
    // reaches back a quarter of what has been heard, so the wet path's own first moments (the
    // compressor before it has caught the level) soon stop weighing on the aim.
    for (size_t i = 0; i < wet.getNumSamples(); ++i)
    {
        auto sample = wet.getSubBlock (i, 1);
        LoudnessMeter::measureTogether (inputMeter, input.getSubBlock (i, 1), outputMeter, sample);

        const auto memorySeconds = juce::jlimit (kMinWarmUpMemorySeconds, kAveragingSeconds, 0.25 * heardSamples / sampleRate);
        const auto keep = std::exp (-1.0 / (memorySeconds * sampleRate));
        heardInput = heardInput * keep + (inputMeter.getCellSum() - cellSumInput);
        heardWet = heardWet * keep + (outputMeter.getCellSum() - cellSumWet);
        cellSumInput = inputMeter.getCellSum();
        cellSumWet = outputMeter.getCellSum();

        if (heardInput > kSilentMeanSquare && heardWet > kSilentMeanSquare)
        {
            ++heardSamples;
            gainRamp.setCurrentAndTargetValue (juce::jlimit (kMinGain, kMaxGain, (float) std::sqrt (heardInput / heardWet)));
        }

        sample.multiplyBy (gainRamp.getCurrentValue());
    }
}

void AutoGain::completeCell (bool enabled) noexcept
{
    cellSumInput = cellSumWet = 0.0;
    if (warmUpCellsLeft > 0 && heardSamples > 0)
        --warmUpCellsLeft;

    inputMeter.completeCell (cellWeight);
    outputMeter.completeCell (cellWeight);
    if (enabled && warmUpCellsLeft == 0)
        aimAtInputLoudness();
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
