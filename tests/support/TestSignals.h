#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

namespace cindral::test
{

inline std::vector<float> makeSine (double freqHz, double sampleRate, int numSamples, float amplitude = 0.5f)
{
    std::vector<float> samples ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * freqHz * i / sampleRate);
    return samples;
}

inline std::vector<float> makeNoise (int numSamples, int seed, float amplitude = 0.5f)
{
    juce::Random random (seed);
    std::vector<float> samples ((size_t) numSamples);
    for (auto& s : samples)
        s = amplitude * (2.0f * random.nextFloat() - 1.0f);
    return samples;
}

inline double rms (const float* samples, int numSamples)
{
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * samples[i];
    return std::sqrt (sum / juce::jmax (1, numSamples));
}

/** Magnitude of one frequency's component (Goertzel), as the amplitude of a sine. */
inline double toneAmplitude (const float* samples, int numSamples, double freqHz, double sampleRate)
{
    std::complex<double> sum;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) samples[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * freqHz * i / sampleRate);
    return 2.0 * std::abs (sum) / numSamples;
}

/** Frequency of the strongest FFT bin (Hann window, parabolic interpolation) over the first
    power-of-two samples. */
inline double dominantFrequencyHz (const float* samples, int numSamples, double sampleRate)
{
    const auto order = juce::jlimit (4, 16, (int) std::floor (std::log2 (juce::jmax (16, numSamples))));
    const auto size = 1 << order;

    std::vector<float> data ((size_t) (2 * size), 0.0f);
    for (int i = 0; i < juce::jmin (size, numSamples); ++i)
        data[(size_t) i] = samples[i] * (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size));

    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());

    int peak = 1;
    for (int bin = 1; bin < size / 2 - 1; ++bin)
        if (data[(size_t) bin] > data[(size_t) peak])
            peak = bin;

    const auto left = (double) data[(size_t) peak - 1];
    const auto centre = (double) data[(size_t) peak];
    const auto right = (double) data[(size_t) peak + 1];
    const auto denominator = left - 2.0 * centre + right;
    const auto offset = denominator != 0.0 ? 0.5 * (left - right) / denominator : 0.0;
    return (peak + offset) * sampleRate / size;
}

} // namespace cindral::test
