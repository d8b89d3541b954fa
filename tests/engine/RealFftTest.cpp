/*
 * Checks RealFft against JUCE's own transform. Each signal fills a frame of 2^order samples (4, 32
 * and 2048 here), which goes once through the reference and once through RealFft, and the two sets
 * of magnitudes are compared bin by bin.
 */
#include "engine/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cindral
{
namespace
{

std::vector<float> referenceMagnitudes (const std::vector<float>& frame, int order)
{
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * frame.size(), 0.0f);
    std::copy (frame.begin(), frame.end(), data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    // Keeps bins 0 to N / 2 - 1. The alternating signal's own bin, N / 2, is therefore not
    // compared, and the remaining bins must read near zero.
    data.resize (frame.size() / 2);
    return data;
}

TEST (RealFft, MagnitudesMatchTheFullLengthComplexTransform)
{
    juce::Random random (7);
    const struct
    {
        const char* name;
        float (*sample) (int n, juce::Random& random);
    } signals[] {
        { "impulse", [] (int n, juce::Random&) { return n == 0 ? 1.0f : 0.0f; } },
        { "late impulse", [] (int n, juce::Random&) { return n == 3 ? 1.0f : 0.0f; } },
        { "dc", [] (int, juce::Random&) { return 0.5f; } },
        { "nyquist", [] (int n, juce::Random&) { return n % 2 == 0 ? 1.0f : -1.0f; } },
        { "sine between bins", [] (int n, juce::Random&) { return std::sin (0.3183f * (float) n) + 0.25f * std::cos (1.9f * (float) n); } },
        { "noise", [] (int, juce::Random& r) { return r.nextFloat() * 2.0f - 1.0f; } },
    };

    for (const auto order : { 2, 5, 11 })
        for (const auto& signal : signals)
        {
            std::vector<float> frame ((size_t) 1 << order);
            for (size_t n = 0; n < frame.size(); ++n)
                frame[n] = signal.sample ((int) n, random);

            const auto expected = referenceMagnitudes (frame, order);
            // No magnitude is negative, so a bin left unwritten fails the comparison.
            std::vector<float> actual (frame.size() / 2, -1.0f);
            RealFft fft (order);
            fft.magnitudes (frame.data(), actual.data());

            const auto largest = *std::max_element (expected.begin(), expected.end());
            // The tolerance grows with the largest bin: dc at order 11 sums to 1024, which allows
            // an error of 0.01.
            for (size_t k = 0; k < actual.size(); ++k)
                ASSERT_NEAR (actual[k], expected[k], 1.0e-5f * std::max (1.0f, largest))
                    << signal.name << ", order " << order << ", bin " << k;
        }
}

} // namespace
} // namespace cindral
