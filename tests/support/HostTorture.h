#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <optional>
#include <string>

namespace cindral::test
{

/** A host's transport from block to block: it plays on, stops and starts, changes tempo, jumps
    back and forward, and now and then gives no position at all. */
class TorturePlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return position; }

    void nextBlock (juce::Random& random, int numSamples, double sampleRate)
    {
        const auto event = random.nextFloat();
        if (event < kJumpBackShare)
            ppq *= random.nextDouble();
        else if (event < 2.0f * kJumpBackShare)
            ppq += kLongestJumpForwardBeats * random.nextDouble();
        else if (event < 3.0f * kJumpBackShare)
            bpm = kSlowestBpm + (kFastestBpm - kSlowestBpm) * random.nextDouble();
        else if (event < 4.0f * kJumpBackShare)
            playing = ! playing;

        if (random.nextFloat() < kNoPositionShare)
        {
            position = {};
        }
        else
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setPpqPosition (ppq);
            info.setIsPlaying (playing);
            info.setTimeInSamples ((juce::int64) (ppq * 60.0 / bpm * sampleRate));
            position = info;
        }

        if (playing)
            ppq += numSamples / sampleRate * bpm / 60.0;
    }

private:
    static constexpr float kJumpBackShare = 0.03f;
    static constexpr float kNoPositionShare = 0.03f;
    static constexpr double kLongestJumpForwardBeats = 64.0;
    static constexpr double kSlowestBpm = 20.0, kFastestBpm = 300.0;

    juce::Optional<PositionInfo> position;
    double ppq = 0.0, bpm = 120.0;
    bool playing = true;
};

/** What hosts put into a block: tones and noise up to +12 dBFS, silence, DC, clicks, values
    below the normal float range, and now and then a NaN or an infinity. Returns true when the
    block holds a value that is not finite. */
inline bool fillHostBlock (juce::AudioBuffer<float>& block, juce::Random& random)
{
    constexpr float kLoudest = 4.0f;
    constexpr float kSubnormal = 1.0e-39f;
    const float nonFinite[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

    const auto kind = random.nextInt (8);
    const auto amplitude = kLoudest * random.nextFloat();
    const auto cyclesPerSample = 0.5 * random.nextDouble() * random.nextDouble();
    const auto phase = juce::MathConstants<double>::twoPi * random.nextDouble();

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getWritePointer (ch);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            switch (kind)
            {
                case 0: case 1: data[i] = amplitude * (float) std::sin (phase + juce::MathConstants<double>::twoPi * cyclesPerSample * i + ch); break;
                case 2: case 3: data[i] = amplitude * (2.0f * random.nextFloat() - 1.0f); break;
                case 4: data[i] = 0.0f; break;
                case 5: data[i] = i % 97 == 0 ? amplitude : (ch == 0 ? amplitude : -amplitude) * 0.1f; break;
                case 6: data[i] = (i % 2 == 0 ? kSubnormal : -kSubnormal) * random.nextFloat(); break;
                default: data[i] = amplitude * (2.0f * random.nextFloat() - 1.0f); break;
            }
        }
    }

    if (kind != 7 || block.getNumSamples() == 0)
        return false;

    const auto faults = 1 + random.nextInt (4);
    for (int f = 0; f < faults; ++f)
        block.setSample (random.nextInt (block.getNumChannels()), random.nextInt (block.getNumSamples()),
                         nonFinite[random.nextInt (3)]);
    return true;
}

/** The first output sample that is NaN, infinite, subnormal or at or above full scale. */
inline std::optional<std::string> findOutputFault (const juce::AudioBuffer<float>& block)
{
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto* data = block.getReadPointer (ch);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const auto x = data[i];
            if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL || std::abs (x) >= 1.0f)
                return "sample " + std::to_string (i) + " of channel " + std::to_string (ch) + " is "
                     + std::to_string (x);
        }
    }
    return std::nullopt;
}

struct TortureSettings
{
    int blocks = 10000;
    int largestBlock = 8192;
    bool blocksBeyondPreparedSize = false;
    juce::int64 seed = 1;
};

struct TortureFigures
{
    long long blocks = 0, samples = 0, prepares = 0, monoBlocks = 0, stereoBlocks = 0;
    long long blocksBeyondPreparedSize = 0, nonFiniteInputBlocks = 0;
    std::string fault;

    std::string summary() const
    {
        return std::to_string (blocks) + " blocks (" + std::to_string (monoBlocks) + " mono, "
             + std::to_string (stereoBlocks) + " stereo, " + std::to_string (blocksBeyondPreparedSize)
             + " beyond the prepared size, " + std::to_string (nonFiniteInputBlocks) + " with NaN or Inf in), "
             + std::to_string (samples) + " samples per channel, " + std::to_string (prepares) + " prepares";
    }
};

/** Drives a processor as hosts do, block after block: a new rate, prepared size and layout
    every few hundred blocks (releaseResources, layout, prepareToPlay), now and then a
    release/prepare cycle in between, block sizes from 1 sample up, every parameter automated to
    a random or extreme value before each block, and a transport that jumps. `process` runs each
    block (so the caller can watch it) and is told whether the block is longer than every block
    since the last prepare. Stops at the first output fault. */
template <typename Process>
TortureFigures runTorture (juce::AudioProcessor& processor, const juce::Array<juce::AudioProcessorParameter*>& automated,
                           const TortureSettings& settings, Process&& process)
{
    constexpr double kSampleRates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    constexpr int kPreparedSizes[] { 32, 64, 128, 256, 441, 512, 1024, 2048, 4096, 8192 };
    constexpr int kShortestSession = 100, kSessionSpread = 500;
    constexpr float kReprepareShare = 0.005f, kBeyondPreparedShare = 0.1f;
    constexpr float kMinimumShare = 0.15f, kMaximumShare = 0.15f, kUnchangedShare = 0.1f;

    juce::Random random (settings.seed);
    TorturePlayHead playHead;
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> storage (2, settings.largestBlock);
    juce::MidiBuffer midi;
    TortureFigures figures;

    double rate = 0.0;
    int preparedSize = 0, largestSincePrepare = 0;
    auto prepare = [&]
    {
        processor.releaseResources();
        processor.setRateAndBufferSizeDetails (rate, preparedSize);
        processor.prepareToPlay (rate, preparedSize);
        largestSincePrepare = preparedSize;
        ++figures.prepares;
    };

    while (figures.blocks < settings.blocks && figures.fault.empty())
    {
        rate = kSampleRates[random.nextInt ((int) std::size (kSampleRates))];
        preparedSize = juce::jmin (settings.largestBlock, kPreparedSizes[random.nextInt ((int) std::size (kPreparedSizes))]);
        const auto layout = random.nextBool() ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();

        processor.releaseResources();
        if (! processor.setBusesLayout ({ { layout }, { layout } }))
        {
            figures.fault = "layout " + layout.getDescription().toStdString() + " refused";
            break;
        }
        prepare();

        const auto channels = layout.size();
        const auto sessionBlocks = kShortestSession + random.nextInt (kSessionSpread);

        for (int b = 0; b < sessionBlocks && figures.blocks < settings.blocks; ++b)
        {
            if (random.nextFloat() < kReprepareShare)
                prepare();

            const auto limit = settings.blocksBeyondPreparedSize && random.nextFloat() < kBeyondPreparedShare
                             ? settings.largestBlock : preparedSize;
            // Log-uniform sizes: every octave from one sample up is played as often.
            const auto numSamples = juce::jlimit (1, limit, (int) std::exp (random.nextDouble() * std::log (limit + 1.0)));

            juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, numSamples);
            if (fillHostBlock (block, random))
                ++figures.nonFiniteInputBlocks;

            for (auto* parameter : automated)
            {
                const auto draw = random.nextFloat();
                if (draw < kMinimumShare)
                    parameter->setValueNotifyingHost (0.0f);
                else if (draw < kMinimumShare + kMaximumShare)
                    parameter->setValueNotifyingHost (1.0f);
                else if (draw < 1.0f - kUnchangedShare)
                    parameter->setValueNotifyingHost (random.nextFloat());
            }

            playHead.nextBlock (random, numSamples, rate);

            const auto outgrows = numSamples > largestSincePrepare;
            largestSincePrepare = juce::jmax (largestSincePrepare, numSamples);
            process (block, midi, outgrows);

            ++figures.blocks;
            figures.samples += numSamples;
            ++(channels == 1 ? figures.monoBlocks : figures.stereoBlocks);
            figures.blocksBeyondPreparedSize += numSamples > preparedSize ? 1 : 0;

            if (const auto fault = findOutputFault (block))
                figures.fault = "block " + std::to_string (figures.blocks) + " (" + std::to_string (numSamples)
                              + " samples at " + std::to_string ((int) rate) + " Hz): " + *fault;
            if (! figures.fault.empty())
                break;
        }
    }

    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return figures;
}

} // namespace cindral::test
