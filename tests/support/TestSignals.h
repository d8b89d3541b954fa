#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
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

/** A tone gliding between 100 and 500 Hz twice a second under a weaker fixed one, so spectrum
    bands, peaks and labels move on every editor frame. */
class GlidingTones
{
public:
    explicit GlidingTones (double sampleRateToUse) : sampleRate (sampleRateToUse) {}

    void fill (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto glideHz = 300.0 + 200.0 * std::sin (juce::MathConstants<double>::twoPi * 0.5 * time);
            glidePhase += juce::MathConstants<double>::twoPi * glideHz / sampleRate;
            samples[i] = (float) (0.4 * std::sin (glidePhase) + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 1375.0 * time));
            time += 1.0 / sampleRate;
        }
    }

private:
    double sampleRate, time = 0.0, glidePhase = 0.0;
};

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

/** How much a signal bends at block boundaries compared with everywhere else: the largest
    |second difference| within one sample of a boundary over the 99.9th percentile of it at every
    other sample. A value that steps once per block shows as a spike at each boundary (well above
    1); a value that glides leaves the boundaries like any other sample (about 1). Boundaries fall
    every blockSize samples counted from sample 0; samples before firstSample are not looked at. */
inline double blockBoundaryCurvatureRatio (const float* samples, int numSamples, int blockSize, int firstSample)
{
    double atBoundaries = 0.0;
    std::vector<double> elsewhere;

    for (int i = juce::jmax (1, firstSample); i < numSamples - 1; ++i)
    {
        const auto curvature = std::abs ((double) samples[i + 1] - 2.0 * samples[i] + samples[i - 1]);
        const auto fromBoundary = juce::jmin (i % blockSize, blockSize - i % blockSize);

        if (fromBoundary <= 1)
            atBoundaries = juce::jmax (atBoundaries, curvature);
        else
            elsewhere.push_back (curvature);
    }

    if (elsewhere.empty())
        return 0.0;

    const auto rank = elsewhere.begin() + (std::ptrdiff_t) (0.999 * (double) (elsewhere.size() - 1));
    std::nth_element (elsewhere.begin(), rank, elsewhere.end());
    if (*rank > 0.0)
        return atBoundaries / *rank;
    return atBoundaries > 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
}

} // namespace cindral::test
