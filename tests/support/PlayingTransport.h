/*
 * Reports a position that stands still until advance() moves it, so the caller must advance by
 * each block's length between blocks.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace cindral::test
{

/** A host transport that plays on at 120 BPM from a chosen musical position. */
class PlayingTransport : public juce::AudioPlayHead
{
public:
    PlayingTransport (double startPpq, double sampleRate) : ppq (startPpq), rate (sampleRate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (kBpm);
        info.setPpqPosition (ppq);
        // Seconds and samples both derive from ppq, so the three agree: ppq 4 gives 2 s, or 96000
        // samples at 48 kHz.
        info.setTimeInSeconds (ppq * 60.0 / kBpm);
        info.setTimeInSamples ((juce::int64) (ppq * 60.0 / kBpm * rate));
        info.setIsPlaying (true);
        return info;
    }

    // Dividing by the double rate keeps fractions: 24000 samples at 48 kHz last 0.5 s, one quarter
    // note.
    void advance (int numSamples) noexcept { ppq += numSamples / rate * kBpm / 60.0; }

private:
    static constexpr double kBpm = 120.0;
    double ppq, rate;
};

} // namespace cindral::test
