#pragma once

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <vector>

namespace cindral
{

/** Magnitudes of the spectrum of a real frame. The frame's even and odd samples go through one
    complex FFT of half its length as the real and imaginary parts, and one pass separates their
    spectra again: about half the work of juce::dsp::FFT's frequency-only transform, which (without
    a platform FFT library) transforms the real frame as a complex one of the full length. */
class RealFft
{
public:
    /** A frame of 2^order samples; order 2 or more. */
    explicit RealFft (int order);

    int getSize() const noexcept { return size; }

    /** Writes |X[k]| for k in [0, size / 2) from `size` real samples. Allocates nothing. */
    void magnitudes (const float* frame, float* binMagnitudes) noexcept;

private:
    using Complex = std::complex<float>;

    int size;
    juce::dsp::FFT halfFft;
    std::vector<Complex> packed, transformed, twiddles;
};

} // namespace cindral
