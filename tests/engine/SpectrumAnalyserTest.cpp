/*
 * Tests the path from samples to peaks and band levels: push averages the channels into a ring,
 * pull analyses the waiting samples in overlapping windowed frames, and findPeaks and copyBands
 * read the stored result. The fixture's tests push synthetic sines, pull, and compare with figures
 * worked out from frequency and amplitude. Loops over cases call clear in between, because unread
 * samples and decaying bands outlast a pull. The last test pushes from a second thread while the
 * test thread pulls.
 */
#include "engine/SpectrumAnalyser.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace cindral
{
namespace
{

constexpr double kSampleRate = 48000.0;
// Peak positions are checked to a tenth of this spacing, so a peak must be placed between bins and
// not just on the nearest one.
constexpr double kBinWidthHz = kSampleRate / SpectrumAnalyser::kFrameSize;
// One frame less than the ring, so a default push into an empty ring fits without overwriting its
// own start.
constexpr int kFullPull = SpectrumAnalyser::kRingSize - SpectrumAnalyser::kFrameSize;

struct Tone
{
    double frequencyHz;
    float amplitude;
};

void pushMono (SpectrumAnalyser& analyser, const std::vector<float>& samples)
{
    const float* channels[] { samples.data() };
    analyser.push (channels, 1, (int) samples.size());
}

std::vector<float> mixTones (std::initializer_list<Tone> tones, int numSamples)
{
    std::vector<float> mix ((size_t) numSamples, 0.0f);

    for (const auto& tone : tones)
    {
        const auto sine = test::makeSine (tone.frequencyHz, kSampleRate, numSamples, tone.amplitude);
        std::transform (mix.begin(), mix.end(), sine.begin(), mix.begin(), std::plus<>());
    }

    return mix;
}

class SpectrumAnalyserTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so no samples or levels carry over from one
    // test to the next.
    void SetUp() override { analyser.prepare (kSampleRate); }

    /** Fills the ring with the tones and analyses them; true when a frame was analysed. */
    bool analyse (std::initializer_list<Tone> tones, int numSamples = kFullPull)
    {
        pushMono (analyser, mixTones (tones, numSamples));
        return analyser.pull();
    }

    int findPeaks (float lowHz, float highHz, float sensitivity = SpectrumAnalyser::kDefaultKeySensitivity)
    {
        return analyser.findPeaks (peaks.data(), (int) peaks.size(), lowHz, highHz, sensitivity);
    }

    SpectrumAnalyser::Bands bands() const
    {
        SpectrumAnalyser::Bands levels;
        analyser.copyBands (levels);
        return levels;
    }

    SpectrumAnalyser analyser;
    std::array<SpectralPeak, SpectrumAnalyser::kMaxPeaks> peaks {};
};

TEST_F (SpectrumAnalyserTest, ASineReadsItsNoteAndCents)
{
    struct Case { double frequencyHz; int note; int minCents; int maxCents; const char* name; };
    // 445 Hz lies 1200 x log2 (445 / 440) = 19.6 cents above A4, hence the range of 18 to 22.
    const Case cases[] { { 440.0, 69, -8, 8, "A4" },
                         { 445.0, 69, 18, 22, "A4" },
                         { 261.63, 60, -10, 10, "C4" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequencyHz);
        // Without this, the overlap left by the previous tone would become the start of this
        // tone's first frame.
        analyser.clear();
        ASSERT_TRUE (analyse ({ { c.frequencyHz, 0.5f } }));
        ASSERT_EQ (findPeaks (100.0f, 2000.0f), 1);
        EXPECT_NEAR (peaks[0].frequencyHz, c.frequencyHz, 0.1 * kBinWidthHz);
        EXPECT_EQ (peaks[0].note, c.note);
        EXPECT_GE (peaks[0].cents, c.minCents);
        EXPECT_LE (peaks[0].cents, c.maxCents);
        EXPECT_EQ (noteName (peaks[0].note), c.name);
        // The tolerance leaves room for tones between two bins, where a Hann window reads up to
        // about 1.4 dB low.
        EXPECT_NEAR (peaks[0].levelDb, -12.0f, 1.5f); // a 0.5 sine under a Hann window
    }
}

TEST_F (SpectrumAnalyserTest, AWeakerPeakWithinASemitoneIsMergedIntoTheStronger)
{
    // A semitone above 4000 Hz is 4238 Hz: 4150 Hz lies below that and is merged, while 4500 Hz
    // further down lies beyond it and keeps its own peak.
    ASSERT_TRUE (analyse ({ { 4000.0, 0.5f }, { 4150.0, 0.25f } }));
    ASSERT_EQ (findPeaks (3000.0f, 5000.0f), 1);
    EXPECT_NEAR (peaks[0].frequencyHz, 4000.0f, 0.1 * kBinWidthHz);

    analyser.clear();
    ASSERT_TRUE (analyse ({ { 4000.0, 0.5f }, { 4500.0, 0.25f } }));
    ASSERT_EQ (findPeaks (3000.0f, 5000.0f), 2);
    EXPECT_NEAR (peaks[0].frequencyHz, 4000.0f, 0.1 * kBinWidthHz);
    EXPECT_NEAR (peaks[1].frequencyHz, 4500.0f, 0.1 * kBinWidthHz);
}

TEST_F (SpectrumAnalyserTest, PeaksComeStrongestFirstAndAreLimitedToSix)
{
    // Seven tones, all more than a semitone apart and within 10 dB of the strongest, so only the
    // limit can drop one: the weakest, at 300 Hz.
    ASSERT_TRUE (analyse ({ { 300.0, 0.1f }, { 450.0, 0.2f }, { 600.0, 0.15f }, { 800.0, 0.3f },
                            { 1000.0, 0.12f }, { 1300.0, 0.25f }, { 1700.0, 0.18f } }));

    ASSERT_EQ (findPeaks (100.0f, 2000.0f), 6);
    const float expectedOrder[] { 800.0f, 1300.0f, 450.0f, 1700.0f, 600.0f, 1000.0f };

    for (size_t i = 0; i < peaks.size(); ++i)
        EXPECT_NEAR (peaks[i].frequencyHz, expectedOrder[i], 0.1 * kBinWidthHz) << i;

    // A request for ten is cut to six, which keeps the writes inside the array. A count of zero or
    // a null destination yields no peaks.
    EXPECT_EQ (analyser.findPeaks (peaks.data(), 10, 100.0f, 2000.0f), 6);
    EXPECT_EQ (analyser.findPeaks (peaks.data(), 2, 100.0f, 2000.0f), 2);
    EXPECT_EQ (analyser.findPeaks (peaks.data(), 0, 100.0f, 2000.0f), 0);
    EXPECT_EQ (analyser.findPeaks (nullptr, 6, 100.0f, 2000.0f), 0);
}

TEST_F (SpectrumAnalyserTest, ASwappedRangeIsSearchedTheSameWay)
{
    // The 3000 Hz tone is just as strong, so finding a single peak shows that the swapped limits
    // still bound the search.
    ASSERT_TRUE (analyse ({ { 440.0, 0.5f }, { 3000.0, 0.5f } }));

    ASSERT_EQ (findPeaks (2000.0f, 100.0f), 1);
    EXPECT_NEAR (peaks[0].frequencyHz, 440.0f, 0.1 * kBinWidthHz);
}

TEST_F (SpectrumAnalyserTest, SilenceAndSignalsBelowTheFloorGiveNoPeak)
{
    struct Case { float amplitude; int expectedPeaks; };
    // A Hann-windowed sine of amplitude a reads a / 2 after scaling, so the -100 dB floor lies at 2e-5.
    const Case cases[] { { 0.0f, 0 }, { 1.0e-5f, 0 }, { 1.0e-4f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.amplitude);
        analyser.clear();
        // Silence is a frame like any other, so pull still returns true. An amplitude of 1e-5
        // reads -106 dB and is dropped; 1e-4 reads -86 dB and counts.
        ASSERT_TRUE (analyse ({ { 440.0, c.amplitude } }));
        EXPECT_EQ (findPeaks (100.0f, 2000.0f), c.expectedPeaks);
    }
}

TEST_F (SpectrumAnalyserTest, FewerSamplesThanAFrameChangeNothing)
{
    EXPECT_FALSE (analyse ({ { 440.0, 0.5f } }, SpectrumAnalyser::kFrameSize - 1));
    EXPECT_EQ (findPeaks (100.0f, 2000.0f), 0);
    EXPECT_EQ (bands(), SpectrumAnalyser::Bands {});

    ASSERT_TRUE (analyse ({ { 440.0, 0.5f } }));
    const auto bandsBefore = bands();
    ASSERT_EQ (findPeaks (100.0f, 2000.0f), 1);
    const auto peakBefore = peaks[0];

    // A pull leaves the overlap of the last frame waiting; less than a hop more is not a frame.
    EXPECT_FALSE (analyse ({ { 1000.0, 0.5f } }, SpectrumAnalyser::kHopSize - 1));
    // The 1000 Hz tone lies inside the searched range but has not been analysed, so bands and peak
    // must equal the old ones exactly.
    EXPECT_EQ (bands(), bandsBefore);
    ASSERT_EQ (findPeaks (100.0f, 2000.0f), 1);
    EXPECT_EQ (peaks[0].frequencyHz, peakBefore.frequencyHz);
    EXPECT_EQ (peaks[0].levelDb, peakBefore.levelDb);
}

TEST_F (SpectrumAnalyserTest, BandsRiseAtOnceAndDecayFramePerFrame)
{
    // Bin 43 is the first bin of band 34 at 48 kHz; a full-scale sine centred on it reads -6 dB.
    ASSERT_TRUE (analyse ({ { 43 * kBinWidthHz, 1.0f } }));
    const auto loud = bands();
    const auto loudest = (size_t) std::distance (loud.begin(), std::max_element (loud.begin(), loud.end()));
    EXPECT_EQ (loudest, 34u);
    // The scale starts at -60 dB and spans 72 dB, so -6.02 dB reads 0.75. The first and last bands
    // lie far from the tone and stay at the bottom of the scale.
    EXPECT_NEAR (loud[loudest], (60.0f - 6.02f) / 72.0f, 0.002f);
    EXPECT_EQ (loud.front(), 0.0f);
    EXPECT_EQ (loud.back(), 0.0f);

    // More than the ring holds unread: only the newest samples, five silent frames, are analysed.
    ASSERT_TRUE (analyse ({ { 43 * kBinWidthHz, 0.0f } }, SpectrumAnalyser::kRingSize));
    // Each silent frame keeps 0.82 of the level: 0.82^5 = 0.371 takes 0.75 down to 0.278.
    EXPECT_NEAR (bands()[loudest], loud[loudest] * std::pow (0.82f, 5.0f), 1.0e-5f);
}

TEST_F (SpectrumAnalyserTest, ChannelsAreAveraged)
{
    const auto left = test::makeSine (1000.0, kSampleRate, kFullPull, 0.5f);
    const std::vector<float> right (left.size(), 0.0f);
    const float* channels[] { left.data(), right.data() };
    analyser.push (channels, 2, kFullPull);
    ASSERT_TRUE (analyser.pull());

    ASSERT_EQ (findPeaks (100.0f, 2000.0f), 1);
    // Averaging 0.5 with a silent channel gives 0.25, which the window turns into 0.125, or -18
    // dB.
    EXPECT_NEAR (peaks[0].levelDb, -18.0f, 1.5f); // half the mono level of the same sine

    // With no channels or a null pointer nothing may enter the ring; this many samples would
    // otherwise be enough for a frame.
    analyser.push (channels, 0, kFullPull);
    analyser.push (nullptr, 2, kFullPull);
    EXPECT_FALSE (analyser.pull());
}

TEST (KeySensitivity, ScalesTheCandidateThresholdByTenfoldPerHalfRange)
{
    // The expected law is 0.05 x 10^((50 - s) / 50), with s held to 0 to 100. The midpoint is
    // compared exactly, the ends within rounding.
    EXPECT_EQ (peakThresholdForSensitivity (50.0f), 0.05f);
    EXPECT_NEAR (peakThresholdForSensitivity (0.0f), 0.5f, 1.0e-6f);
    EXPECT_NEAR (peakThresholdForSensitivity (100.0f), 0.005f, 1.0e-8f);
    EXPECT_EQ (peakThresholdForSensitivity (-20.0f), peakThresholdForSensitivity (0.0f));
    EXPECT_EQ (peakThresholdForSensitivity (130.0f), peakThresholdForSensitivity (100.0f));

    for (float sensitivity = 1.0f; sensitivity <= 100.0f; sensitivity += 1.0f)
        EXPECT_LT (peakThresholdForSensitivity (sensitivity), peakThresholdForSensitivity (sensitivity - 1.0f));
}

TEST_F (SpectrumAnalyserTest, KeySensitivityDecidesHowWeakAPeakCounts)
{
    // Bin-centred tones 24 dB and 28 dB below the strongest: either side of the default 26 dB.
    ASSERT_TRUE (analyse ({ { 20 * kBinWidthHz, 0.5f },
                            { 40 * kBinWidthHz, 0.5f * juce::Decibels::decibelsToGain (-24.0f) },
                            { 80 * kBinWidthHz, 0.5f * juce::Decibels::decibelsToGain (-28.0f) } }));

    // The threshold is relative to the strongest peak: 0.05 or -26 dB at the default, 0.5 or -6 dB
    // at 0, and 0.005 or -46 dB at 100. So two, one and three of the tones pass.
    EXPECT_EQ (findPeaks (100.0f, 2000.0f), 2);
    EXPECT_EQ (findPeaks (100.0f, 2000.0f, 50.0f), 2);
    EXPECT_EQ (findPeaks (100.0f, 2000.0f, 0.0f), 1);
    EXPECT_EQ (findPeaks (100.0f, 2000.0f, 100.0f), 3);

    int previous = 0;
    for (float sensitivity = 0.0f; sensitivity <= 100.0f; sensitivity += 5.0f)
    {
        const auto count = findPeaks (100.0f, 2000.0f, sensitivity);
        EXPECT_GE (count, previous) << sensitivity;
        previous = count;
    }
}

TEST (SpectrumAnalyserRing, ConcurrentPushesNeverTearAFrame)
{
    // A slow triangle is smooth within any stretch of consecutive samples; a frame that mixed
    // samples from two laps of the ring would hold a step, and a step spreads over the middle bands.
    constexpr int kTrianglePeriod = 50000; // no multiple of the ring, so every lap shows
    constexpr int kBlockSize = 256;
    constexpr int kSamplesToPush = 1 << 24;
    constexpr int kFirstMiddleBand = 20, kEndMiddleBand = 50;

    SpectrumAnalyser analyser;
    analyser.prepare (kSampleRate);
    std::atomic<bool> producing { true };

    std::thread producer ([&]
    {
        std::array<float, kBlockSize> block;
        const float* channels[] { block.data() };

        for (int position = 0; position < kSamplesToPush; position += kBlockSize)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                // The phase follows the running position and not the index in the block, so the
                // triangle has no step where blocks meet.
                const auto phase = (float) ((position + i) % kTrianglePeriod) / kTrianglePeriod;
                block[(size_t) i] = 4.0f * std::abs (phase - 0.5f) - 1.0f;
            }

            analyser.push (channels, 1, kBlockSize);
            std::this_thread::yield();
        }

        producing = false;
    });

    int analysedPulls = 0;
    float worstMiddleBand = 0.0f;

    // Stops at the first non-zero reading or when the producer is done. The flag is atomic because
    // the other thread clears it.
    while (producing.load() && worstMiddleBand == 0.0f)
    {
        if (! analyser.pull())
        {
            std::this_thread::yield();
            continue;
        }

        ++analysedPulls;
        SpectrumAnalyser::Bands levels;
        analyser.copyBands (levels);
        // A band loses only a factor of 0.82 per frame, so a step in an early frame of this pull
        // still shows in the levels copied after it.
        worstMiddleBand = *std::max_element (levels.begin() + kFirstMiddleBand, levels.begin() + kEndMiddleBand);
    }

    // The loop may end while the producer is still pushing. It uses the analyser and the flag by
    // reference, and destroying a thread that was not joined ends the program.
    producer.join();

    EXPECT_EQ (worstMiddleBand, 0.0f);
    // If no frame had been analysed, the zero above would say nothing.
    EXPECT_GT (analysedPulls, 0);
}

} // namespace
} // namespace cindral
