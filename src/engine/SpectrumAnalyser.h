#pragma once

#include "engine/NoteHelpers.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

namespace cindral
{

/** Fraction of the strongest magnitude in range that a bin needs to count as a peak candidate,
    for a key sensitivity of 0..100 %: 0.05 at 50 %, ten times stricter at 0 %, ten times more
    lenient at 100 %. */
float peakThresholdForSensitivity (float sensitivityPercent) noexcept;

/** Spectrum of a signal: the audio thread pushes samples into a ring, the message thread pulls
    complete frames and analyses them.

    The ring is a single-producer single-consumer queue. Positions count samples and wrap at
    2^32, a multiple of the ring size, so a slot is a position masked to the ring. Besides the
    published write position the producer announces how far it is about to write, so that the
    consumer can tell a frame it copied while the producer lapped it and drop that frame. */
class SpectrumAnalyser
{
public:
    static constexpr int kFftOrder = 11;
    static constexpr int kFrameSize = 1 << kFftOrder;
    static constexpr int kHopSize = kFrameSize / 2;
    static constexpr int kNumBins = kFrameSize / 2;
    static constexpr int kRingSize = 8192;
    static constexpr int kNumBands = 60;
    static constexpr int kMaxPeaks = 6;
    static constexpr float kDefaultKeySensitivity = 50.0f;
    using Bands = std::array<float, kNumBands>;

    SpectrumAnalyser();

    void prepare (double sampleRate);
    void clear();

    /** Audio thread: stores the mean of the channels. */
    void push (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Message thread: analyses every complete frame waiting; true when any was analysed. */
    bool pull();

    /** Message thread: the smoothed display level of every band, 0..1. */
    void copyBands (Bands& destination) const noexcept;

    /** The middle of a band's bins in Hz: where a display draws the band's level. Low bands
        are single bins, so they sit well above an even log spacing. */
    float bandCentreHz (int band) const noexcept;

    /** Message thread: the strongest distinct resonances of the latest frame between two
        frequencies (in either order), strongest first; returns how many were written. */
    int findPeaks (SpectralPeak* peaks, int maxPeaks, float lowHz, float highHz,
                   float sensitivityPercent = kDefaultKeySensitivity) const;

private:
    bool copyFrame (std::uint32_t start) noexcept;
    void analyseFrame() noexcept;
    void updateBands() noexcept;

    /** First bin of the band and the bin after its last. */
    std::pair<int, int> binsOfBand (size_t band) const noexcept;

    juce::dsp::FFT fft { kFftOrder };
    std::array<float, kFrameSize> window {};
    std::array<std::atomic<float>, kRingSize> ring;
    std::atomic<std::uint32_t> writePos { 0 }, writeClaim { 0 };
    std::uint32_t readPos = 0;
    std::array<float, kFrameSize> frame {};
    std::array<float, 2 * kFrameSize> fftData {};
    std::array<float, kNumBins> spectrum {};
    std::array<int, kNumBands + 1> bandEdges {};
    Bands bandLevels {};
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (SpectrumAnalyser)
};

} // namespace cindral
