#include "engine/RealFft.h"

#include <cmath>

namespace cindral
{

RealFft::RealFft (int order)
    : size (1 << order),
      halfFft (order - 1),
      packed ((size_t) size / 2),
      transformed ((size_t) size / 2),
      twiddles ((size_t) size / 2)
{
    jassert (order >= 2);

    for (size_t k = 0; k < twiddles.size(); ++k)
        twiddles[k] = std::polar (1.0f, (float) (-juce::MathConstants<double>::twoPi * (double) k / (double) size));
}

void RealFft::magnitudes (const float* frame, float* binMagnitudes) noexcept
{
    const auto half = size / 2;

    for (int n = 0; n < half; ++n)
        packed[(size_t) n] = { frame[2 * n], frame[2 * n + 1] };

    // juce::dsp::Complex is std::complex.
    halfFft.perform (packed.data(), transformed.data(), false);

    // With Z the transform of even + i odd: E[k] = (Z[k] + conj Z[-k]) / 2 and
    // O[k] = (Z[k] - conj Z[-k]) / 2i are the halves' spectra, and X[k] = E[k] + W^k O[k].
    for (int k = 0; k < half; ++k)
    {
        const auto z = transformed[(size_t) k];
        const auto mirrored = std::conj (transformed[(size_t) ((half - k) % half)]);
        const auto even = 0.5f * (z + mirrored);
        const auto odd = Complex (0.0f, -0.5f) * (z - mirrored);
        const auto bin = even + twiddles[(size_t) k] * odd;
        binMagnitudes[k] = std::sqrt (bin.real() * bin.real() + bin.imag() * bin.imag());
    }
}

} // namespace cindral
