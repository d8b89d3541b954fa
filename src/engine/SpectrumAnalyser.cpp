/*
 * Turns a stream of audio samples into smoothed band levels for a display and a short list of
 * spectral peaks named as notes. One thread calls push, which writes the ring; another calls pull,
 * which copies half-overlapping frames out, windows and transforms them, and refreshes the bands
 * after each. copyBands and findPeaks then read the results pull left behind, so they belong on
 * the thread that pulls. The two threads share just the ring and its two atomic positions. prepare
 * must have seen the current sample rate for bands and peak frequencies to be right.
 */
#include "engine/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>

namespace cindral
{

namespace
{
    // Masking equals taking the remainder because the ring size is a power of two: position 8195
    // lands in slot 3.
    constexpr std::uint32_t kRingMask = SpectrumAnalyser::kRingSize - 1;
    // 8192 - 2048 = 6144 samples: a backlog this long still leaves the producer one frame of slots
    // to fill before it reaches the oldest unread sample.
    constexpr std::uint32_t kMaxWaiting = SpectrumAnalyser::kRingSize - SpectrumAnalyser::kFrameSize;
    constexpr float kMagnitudeScale = (float) SpectrumAnalyser::kNumBins;

    constexpr double kLowestBandHz = 20.0;
    constexpr double kHighestBandHz = 20000.0;
    constexpr double kUsableNyquistFraction = 0.98;
    constexpr float kBandFloorDb = -60.0f;
    // Levels run from -60 dB at 0 to +12 dB at 1, so a magnitude equal to the scale (0 dB) shows
    // as 60 / 72, about 0.83.
    constexpr float kBandRangeDb = 72.0f;
    constexpr float kBandDecay = 0.82f;

    // A peak is judged against both neighbours, so the search keeps one bin clear of DC and of the
    // last stored bin.
    constexpr int kFirstPeakBin = 2;
    constexpr int kLastPeakBin = SpectrumAnalyser::kNumBins - 2;
    constexpr int kMaxCandidates = 64;
    // The same limit as the -100 dB below, as a gain.
    constexpr float kPeakFloorGain = 0.00001f;
    constexpr float kPeakFloorDb = -100.0f;
    constexpr float kFlatCurvature = 1e-12f;
    constexpr float kMaxBinOffset = 0.5f;
    constexpr float kThresholdAtDefaultSensitivity = 0.05f;
    constexpr float kSensitivityPerDecade = 50.0f;

    struct Candidate
    {
        float magnitude;
        float frequencyHz;
        int bin;
    };

    /** Where the top of a parabola through three neighbouring bins lies, in bins from the centre. */
    float parabolicOffset (float left, float centre, float right) noexcept
    {
        // Negative at a peak. With left 1, centre 4 and right 3 it is -4, and the offset is 0.5 *
        // (1 - 3) / -4 = 0.25 bins towards the stronger right side.
        const auto curvature = left - 2.0f * centre + right;

        // Three nearly equal bins have no usable top, and dividing by their curvature would blow
        // up.
        if (std::abs (curvature) <= kFlatCurvature)
            return 0.0f;

        return juce::jlimit (-kMaxBinOffset, kMaxBinOffset, 0.5f * (left - right) / curvature);
    }

    bool withinSemitone (float a, float b) noexcept
    {
        // Both frequencies must be above zero; refined peaks are, since they start at bin 2 and
        // move by half a bin at most. 440 and 460 Hz are about 0.77 semitones apart and count as
        // the same; exactly one semitone apart counts as distinct.
        return std::abs (12.0f * std::log2 (a / b)) < 1.0f;
    }

    SpectralPeak makePeak (const Candidate& candidate)
    {
        const auto note = noteFromFrequency (candidate.frequencyHz);
        // The level is that of the bin itself, while the frequency is the interpolated one.
        return { candidate.frequencyHz,
                 juce::Decibels::gainToDecibels (candidate.magnitude / kMagnitudeScale, kPeakFloorDb),
                 note.note, note.cents };
    }

    struct SearchRange
    {
        float lowHz = 0.0f, highHz = 0.0f, binWidth = 1.0f;
        int firstBin = 0, lastBin = 0;
    };

    struct CandidateList
    {
        std::array<Candidate, kMaxCandidates> items;
        int size = 0;
    };

    /** Local maxima at or above the threshold whose refined frequency lies in range, in bin order. */
    CandidateList collectCandidates (const float* spectrum, const SearchRange& range, float threshold) noexcept
    {
        CandidateList candidates;

        // Stops once the list is full; as bins are visited upwards, the lowest 64 candidates are
        // the ones kept.
        for (int bin = range.firstBin; bin <= range.lastBin && candidates.size < kMaxCandidates; ++bin)
        {
            const auto left = spectrum[bin - 1];
            const auto value = spectrum[bin];
            const auto right = spectrum[bin + 1];

            // Equal neighbours pass, so a top shared by two bins is not lost. If bins 10 and 11
            // are equal, both refine to 10.5, and acceptDistinct later drops the second.
            if (value < threshold || value < left || value < right)
                continue;

            const auto frequency = ((float) bin + parabolicOffset (left, value, right)) * range.binWidth;

            // The bin range is rounded outwards, so the exact limits are applied here, to the
            // refined frequency.
            if (frequency >= range.lowHz && frequency <= range.highHz)
                candidates.items[(size_t) candidates.size++] = { value, frequency, bin };
        }

        return candidates;
    }

    void sortStrongestFirst (CandidateList& candidates) noexcept
    {
        std::sort (candidates.items.begin(), candidates.items.begin() + candidates.size,
                   [] (const Candidate& a, const Candidate& b)
                   {
                       // Equal magnitudes go by bin, which makes the order repeatable: std::sort
                       // does not keep the order of equal items.
                       return a.magnitude != b.magnitude ? a.magnitude > b.magnitude : a.bin < b.bin;
                   });
    }

    /** Takes candidates in order, skipping any within a semitone of one already taken. */
    int acceptDistinct (const CandidateList& candidates, SpectralPeak* peaks, int maxPeaks)
    {
        int accepted = 0;

        for (int i = 0; i < candidates.size && accepted < maxPeaks; ++i)
        {
            const auto& candidate = candidates.items[(size_t) i];
            // Because candidates come strongest first, the stronger of two close ones is kept. An
            // empty list of accepted peaks makes the first candidate distinct.
            const auto isDistinct = std::none_of (peaks, peaks + accepted, [&] (const SpectralPeak& peak)
            {
                return withinSemitone (candidate.frequencyHz, peak.frequencyHz);
            });

            if (isDistinct)
                peaks[accepted++] = makePeak (candidate);
        }

        return accepted;
    }
}

float peakThresholdForSensitivity (float sensitivityPercent) noexcept
{
    // Each 50 points of sensitivity divide the threshold by ten: at 75 it is 0.05 * 10^-0.5, about
    // 0.016.
    const auto sensitivity = juce::jlimit (0.0f, 100.0f, sensitivityPercent);
    return kThresholdAtDefaultSensitivity
         * std::pow (10.0f, (SpectrumAnalyser::kDefaultKeySensitivity - sensitivity) / kSensitivityPerDecade);
}

SpectrumAnalyser::SpectrumAnalyser()
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) kFrameSize,
                                                              juce::dsp::WindowingFunction<float>::hann, false);
    // Gives the bands valid edges at the default rate before any caller prepares the analyser.
    prepare (sampleRate);
    clear();
}

void SpectrumAnalyser::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Below about 40.8 kHz the top band ends at 98 % of Nyquist instead of 20 kHz: at 32 kHz it
    // ends at 15680 Hz.
    const auto top = std::min (0.5 * kUsableNyquistFraction * sampleRate, kHighestBandHz);
    const auto binWidth = sampleRate / kFrameSize;

    for (int i = 0; i <= kNumBands; ++i)
    {
        // Even steps in the logarithm, so every edge is the same ratio above the one before. The
        // lower clamp to 1 keeps DC out of the bands.
        const auto edgeHz = std::exp ((double) i / kNumBands * (std::log (top) - std::log (kLowestBandHz))
                                      + std::log (kLowestBandHz));
        bandEdges[(size_t) i] = juce::jlimit (1, kNumBins - 1, (int) std::lround (edgeHz / binWidth));
    }

    // Low edges round to the same bin, so each is pushed past its predecessor. At 44.1 kHz a bin
    // is 21.5 Hz wide: the first three edges all round to 1 and become 1, 2 and 3.
    for (size_t i = 1; i < bandEdges.size(); ++i)
        bandEdges[i] = std::max (bandEdges[i], bandEdges[i - 1] + 1);

    // The pushing can run past the spectrum; edges capped here may coincide, leaving empty bands
    // that the readers check for.
    for (auto& edge : bandEdges)
        edge = std::min (edge, kNumBins);
}

// Resets the positions of both producer and consumer, so neither push nor pull may run meanwhile.
void SpectrumAnalyser::clear()
{
    for (auto& sample : ring)
        sample.store (0.0f, std::memory_order_relaxed);

    writeClaim.store (0, std::memory_order_relaxed);
    writePos.store (0, std::memory_order_release);
    readPos = 0;
    bandLevels.fill (0.0f);
}

void SpectrumAnalyser::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (channels == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    // Relaxed is enough, as the producer is the one advancing this position.
    const auto start = writePos.load (std::memory_order_relaxed);
    const auto end = start + (std::uint32_t) numSamples;
    // The claim has to go out before the first sample is overwritten; announced afterwards, a
    // consumer could copy new samples and still take the frame for intact.
    writeClaim.store (end, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    const auto channelScale = 1.0f / (float) numChannels;

    for (int i = 0; i < numSamples; ++i)
    {
        float sum = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
            sum += channels[channel][i];

        ring[(start + (std::uint32_t) i) & kRingMask].store (sum * channelScale, std::memory_order_relaxed);
    }

    // Release makes the samples visible to a consumer that acquires this position.
    writePos.store (end, std::memory_order_release);
}

bool SpectrumAnalyser::pull()
{
    const auto written = writePos.load (std::memory_order_acquire);
    // Unsigned subtraction stays right across the wrap: written 5 and readPos 2^32 - 3 give 8.
    auto available = written - readPos;

    // A consumer that fell behind skips the oldest samples and resumes at the most recent 6144.
    if (available > kMaxWaiting)
    {
        readPos = written - kMaxWaiting;
        available = kMaxWaiting;
    }

    if (available < (std::uint32_t) kFrameSize)
        return false;

    // The first frame needs two hops and each further one a single hop more: 2048 samples give 1
    // frame, 3072 give 2, 6144 give 5. The early return above keeps the subtraction from wrapping
    // below zero.
    const auto frames = (available - kHopSize) / kHopSize;
    bool analysed = false;

    for (std::uint32_t i = 0; i < frames; ++i)
    {
        if (copyFrame (readPos))
        {
            analyseFrame();
            analysed = true;
        }

        // Advances past a dropped frame too. Half a frame stays unread for the next one to
        // overlap.
        readPos += kHopSize;
    }

    return analysed;
}

bool SpectrumAnalyser::copyFrame (std::uint32_t start) noexcept
{
    for (std::uint32_t i = 0; i < (std::uint32_t) kFrameSize; ++i)
        frame[i] = ring[(start + i) & kRingMask].load (std::memory_order_relaxed);

    // Pairs with the producer's fence: if any sample copied was already overwritten, the claim
    // read below covers the position that overwrote it.
    std::atomic_thread_fence (std::memory_order_acquire);
    // The claim is an exclusive end: at exactly start + 8192 the producer has reached, but not
    // touched, the slot of the first sample.
    return writeClaim.load (std::memory_order_relaxed) - start <= (std::uint32_t) kRingSize;
}

void SpectrumAnalyser::analyseFrame() noexcept
{
    // The transform of silence is all zeros: an editor open over a stopped transport skips it.
    if (std::all_of (frame.begin(), frame.end(), [] (float sample) { return sample == 0.0f; }))
    {
        std::fill (spectrum.begin(), spectrum.end(), 0.0f);
    }
    else
    {
        juce::FloatVectorOperations::multiply (fftData.data(), frame.data(), window.data(), kFrameSize);
        // The transform works in place over twice the frame length, and this half still holds what
        // the last one left.
        std::fill (fftData.begin() + kFrameSize, fftData.end(), 0.0f);
        // Only the first half of the bins is kept, so the mirrored half's magnitudes are not computed.
        fft.performFrequencyOnlyForwardTransform (fftData.data(), true);
        std::copy_n (fftData.begin(), kNumBins, spectrum.begin());
    }
    // Runs for silence as well, so the bands fall back instead of freezing.
    updateBands();
}

std::pair<int, int> SpectrumAnalyser::binsOfBand (size_t band) const noexcept
{
    const auto begin = bandEdges[band];
    return { begin, std::min (std::max (begin + 1, bandEdges[band + 1]), kNumBins) };
}

float SpectrumAnalyser::bandCentreHz (int band) const noexcept
{
    const auto [begin, end] = binsOfBand ((size_t) juce::jlimit (0, kNumBands - 1, band));
    // The mean of first and last bin: bins 10 to 12 give 11.
    const auto centreBin = begin < end ? 0.5 * (begin + end - 1) : (double) begin;
    return (float) (centreBin * sampleRate / kFrameSize);
}

void SpectrumAnalyser::updateBands() noexcept
{
    for (size_t band = 0; band < bandLevels.size(); ++band)
    {
        const auto [begin, end] = binsOfBand (band);
        // The strongest bin rather than the mean, so a single tone in a wide high band is not
        // diluted.
        const auto magnitude = begin < end ? *std::max_element (spectrum.begin() + begin, spectrum.begin() + end)
                                           : 0.0f;
        const auto db = juce::Decibels::gainToDecibels (magnitude / kMagnitudeScale, kBandFloorDb);
        const auto level = juce::jlimit (0.0f, 1.0f, (db - kBandFloorDb) / kBandRangeDb);
        auto& stored = bandLevels[band];
        // Rises at once and falls by steps per analysed frame: from 1 towards silence it reads
        // 0.82, then about 0.67.
        stored = level > stored ? level : kBandDecay * stored + (1.0f - kBandDecay) * level;
    }
}

void SpectrumAnalyser::copyBands (Bands& destination) const noexcept
{
    destination = bandLevels;
}

int SpectrumAnalyser::findPeaks (SpectralPeak* peaks, int maxPeaks, float lowHz, float highHz,
                                 float sensitivityPercent) const
{
    if (peaks == nullptr || maxPeaks <= 0)
        return 0;

    SearchRange range;
    range.binWidth = (float) (sampleRate / kFrameSize);
    range.lowHz = std::min (lowHz, highHz);
    range.highHz = std::max (lowHz, highHz);
    // Rounding outwards keeps peaks whose bin lies just outside the range but whose refined
    // frequency lies inside. At 44.1 kHz, 100 to 200 Hz searches bins 4 to 10.
    range.firstBin = std::max (kFirstPeakBin, (int) std::floor (range.lowHz / range.binWidth));
    range.lastBin = std::min (kLastPeakBin, (int) std::ceil (range.highHz / range.binWidth));

    if (range.firstBin >= range.lastBin)
        return 0;

    const auto strongest = *std::max_element (spectrum.begin() + range.firstBin, spectrum.begin() + range.lastBin + 1);

    // Without this, silence would give a threshold of 0, and every bin of a flat zero spectrum
    // would pass as a local maximum.
    if (strongest / kMagnitudeScale < kPeakFloorGain)
        return 0;

    auto candidates = collectCandidates (spectrum.data(), range, peakThresholdForSensitivity (sensitivityPercent) * strongest);
    sortStrongestFirst (candidates);
    return acceptDistinct (candidates, peaks, std::min (maxPeaks, kMaxPeaks));
}

} // namespace cindral
