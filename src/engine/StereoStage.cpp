/*
 * Scales the stereo width of a block, can high-pass its side signal so that the bass turns mono,
 * and measures correlation and power of the result. setWidth and setBassMono set the targets and
 * process applies them in place, then updates running averages that carry over from block to
 * block. prepare comes first, since the ramp, the filter and the averages all depend on the sample
 * rate.
 */
#include "engine/StereoStage.h"

#include "engine/HighPassDesign.h"

#include <array>

namespace cindral
{

namespace
{
    constexpr double kWidthRampSeconds = 0.02;
    constexpr double kCorrelationSeconds = 0.3;
    constexpr double kPowerSeconds = 0.05;
    constexpr float kMaxWidth = 2.0f;
    // Mean power of 1e-8 is -80 dB; at or below it the input counts as silent.
    constexpr float kSignalPower = 1.0e-8f;
    constexpr float kSignalMagnitude = 1.0e-12f;
    constexpr size_t kChunkSamples = 128;

    float smoothingCoefficient (double seconds, double sampleRate) noexcept
    {
        // The share of the old average kept per sample, so that after the given time about 37 % of
        // it is left. For 0.05 s at 44.1 kHz it is exp (-1 / 2205), about 0.99955.
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }
}

void StereoStage::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    highpass::prepareSecondOrder (sideHighPass);
    widthRamp.reset (sampleRate, kWidthRampSeconds);
    correlationCoefficient = smoothingCoefficient (kCorrelationSeconds, sampleRate);
    powerCoefficient = smoothingCoefficient (kPowerSeconds, sampleRate);
    reset();
}

void StereoStage::reset()
{
    sideHighPass.reset();
    bassMonoOn = false;
    bassMonoCornerHz = 0.0f;
    // Jumps to the neutral width without a ramp; a width set afterwards glides from 1.
    widthRamp.setCurrentAndTargetValue (1.0f);
    sumLR = sumLL = sumRR = power = 0.0f;
    correlation = 1.0f;
    signalPresent = false;
}

void StereoStage::setWidth (float width)
{
    widthRamp.setTargetValue (juce::jlimit (0.0f, kMaxWidth, width));
}

void StereoStage::setBassMono (float cornerHz)
{
    bassMonoOn = highpass::isOn (cornerHz);
    // The filter is designed again just when the corner calls for it, not on each call.
    if (bassMonoOn && highpass::needsRedesign (cornerHz, bassMonoCornerHz))
    {
        bassMonoCornerHz = cornerHz;
        *sideHighPass.coefficients = highpass::design (sampleRate, cornerHz);
    }
}

void StereoStage::process (juce::dsp::AudioBlock<float> block)
{
    const auto numSamples = block.getNumSamples();
    if (block.getNumChannels() == 0 || numSamples == 0)
        return;

    if (block.getNumChannels() == 1)
    {
        // One channel has no side signal to scale, but the ramp still moves on in time with the
        // stream.
        widthRamp.skip ((int) numSamples);
        measureMono (block.getChannelPointer (0), numSamples);
        return;
    }

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    // At full width with bass mono off the image passes bit for bit.
    if (bassMonoOn || widthRamp.isSmoothing() || widthRamp.getTargetValue() != 1.0f)
        applyWidth (left, right, numSamples);

    // Taken after the width is applied, so the readings describe what leaves the stage.
    measureStereo (left, right, numSamples);
    publishCorrelation();
}

void StereoStage::applyWidth (float* left, float* right, size_t numSamples) noexcept
{
    // The side signal is high-passed a chunk at a time through the filter's block processing,
    // which also sets its state values within 1e-8 of zero to zero at the end of each chunk.
    std::array<float, kChunkSamples> side;
    float* sideChannels[] { side.data() };

    for (size_t start = 0; start < numSamples; start += kChunkSamples)
    {
        // The last chunk may be shorter: 300 samples run as 128, 128 and 44.
        const auto length = juce::jmin (kChunkSamples, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;

        // The side is stored for the whole chunk before either channel is overwritten.
        for (size_t i = 0; i < length; ++i)
            side[i] = 0.5f * (l[i] - r[i]);

        if (bassMonoOn)
        {
            // With its lows filtered out of the side, the bass is left in the mid alone and comes
            // out equal on both channels.
            juce::dsp::AudioBlock<float> sideBlock (sideChannels, 1, length);
            sideHighPass.process (juce::dsp::ProcessContextReplacing<float> (sideBlock));
        }

        for (size_t i = 0; i < length; ++i)
        {
            const auto width = widthRamp.getNextValue();
            const auto mid = 0.5f * (l[i] + r[i]);
            // Width 0 gives mid on both sides and 1 restores the input. With l = 0.8 and r = 0.2,
            // mid is 0.5 and side 0.3, so width 2 gives 1.1 and -0.1; the sum stays 1 at any
            // width.
            l[i] = mid + width * side[i];
            r[i] = mid - width * side[i];
        }
    }
}

void StereoStage::measureStereo (const float* left, const float* right, size_t numSamples) noexcept
{
    const auto k = 1.0f - correlationCoefficient;
    const auto p = 1.0f - powerCoefficient;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto l = left[i];
        const auto r = right[i];
        // All three averages share one time constant, so their ratio is a true correlation: equal
        // channels make them equal. Power follows faster, so presence reacts sooner.
        sumLR += (l * r - sumLR) * k;
        sumLL += (l * l - sumLL) * k;
        sumRR += (r * r - sumRR) * k;
        power += (0.5f * (l * l + r * r) - power) * p;
    }
}

void StereoStage::measureMono (const float* samples, size_t numSamples) noexcept
{
    const auto p = 1.0f - powerCoefficient;
    for (size_t i = 0; i < numSamples; ++i)
        power += (samples[i] * samples[i] - power) * p;

    correlation = 1.0f;
    signalPresent = power > kSignalPower;
}

void StereoStage::publishCorrelation() noexcept
{
    // If one channel is silent this is 0, and the test below avoids dividing by it; the
    // correlation then reads 1.
    const auto magnitude = std::sqrt (sumLL * sumRR);
    signalPresent = power > kSignalPower && magnitude > kSignalMagnitude;
    // Rounding can push the quotient slightly past 1, hence the limit.
    correlation = signalPresent ? juce::jlimit (-1.0f, 1.0f, sumLR / magnitude) : 1.0f;
}

} // namespace cindral
