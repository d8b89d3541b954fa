/*
 * Shifts pitch in place by reading recent input back from a circular buffer through two sweeping
 * taps and mixing the result with the dry signal. setControls stores the ratio and mode and sets
 * ramp targets; process then works through the block in chunks: advanceSweep steps the shared
 * phase, crossfade turns it into delays and gains, and shiftChannel applies these to each channel.
 * Phase and ramps are common to the channels, while buffer, tape filter and level followers belong
 * to each one. Until prepare has created the channels, process leaves the audio unchanged.
 */
#include "engine/PitchShifter.h"

#include "engine/FastMath.h"

#include <array>

namespace cindral
{

namespace
{
    // Has to cover the longest grainSeconds in characterFor, because prepare sizes the buffers
    // from it.
    constexpr double kMaxGrainSeconds = 0.09;
    constexpr double kEngageRampSeconds = 0.02;
    constexpr double kBlendRampSeconds = 0.02;
    constexpr double kRatioRampSeconds = 0.05;
    constexpr float kMinGrainSamples = 16.0f;
    constexpr float kEngageThresholdSemitones = 0.01f;
    constexpr float kOctaveDownSemitones = -12.0f;
    constexpr float kFreezeRangeSemitones = 12.0f;
    // Follower coefficients apply per sample: 0.0002 is a time constant of 5000 samples, about 0.1
    // s at 48 kHz, and the gain's 0.00005 is 20000 samples, about 0.4 s. The gain thus moves more
    // slowly than the powers it is derived from.
    constexpr float kFollowerCoefficient = 0.0002f;
    constexpr float kLevelGainCoefficient = 0.00005f;
    constexpr float kMinFollowerPower = 1.0e-10f;
    constexpr float kMinLevelGain = 0.5f;
    constexpr float kMaxLevelGain = 4.0f;
    constexpr float kMinCrossfadeNorm = 1.0e-6f;
    constexpr float kDriftRateHz = 0.6f;

    // The sweep is worked out a chunk at a time, small enough for the stack.
    constexpr int kChunkSamples = 64;

    /** Wraps into 0..1; a tiny negative value would otherwise round up to exactly 1. */
    float wrapPhase (float x) noexcept
    {
        const auto wrapped = x - std::floor (x);
        return wrapped < 1.0f ? wrapped : 0.0f;
    }
}

// Per-sample values for one chunk, left uninitialised on the stack. advanceSweep fills wet and
// phase, then crossfade fills the rest from phase; only the first length entries are valid.
struct PitchShifter::SweepChunk
{
    std::array<float, kChunkSamples> wet, phase, delay1, delay2, gain1, gain2;
};

const PitchShifter::Character& PitchShifter::characterFor (int modeIndex) noexcept
{
    // Rows follow the order of Mode, since the mode is the index; columns are grainSeconds,
    // crossfadeExponent, driftDepth and smoothing. An index outside the table falls back to tight.
    static constexpr std::array<Character, 4> characters {{
        { 0.018f, 1.0f,  0.0f,    0.0f }, // tight
        { 0.09f,  1.0f,  0.0f,    0.0f }, // wide
        { 0.09f,  1.0f,  0.0035f, 0.4f }, // tape
        { 0.006f, 0.45f, 0.0f,    0.0f }, // grit
    }};

    return modeIndex >= 0 && modeIndex < (int) characters.size() ? characters[(size_t) modeIndex]
                                                                  : characters[tight];
}

float PitchShifter::pitchRatio (float semitones) noexcept
{
    if (semitones >= kOctaveDownSemitones)
        return std::exp2 (semitones / 12.0f);

    // At -18 semitones this is 0.5, giving a ratio of 0.25. At -12 it is 0, so the line meets the
    // exponential branch at 0.5 without a step.
    const auto towardsFreeze = juce::jlimit (0.0f, 1.0f, (kOctaveDownSemitones - semitones) / kFreezeRangeSemitones);
    return 0.5f * (1.0f - towardsFreeze);
}

float PitchShifter::grainLength (int modeIndex, double rate) noexcept
{
    // The floor also keeps the grain a usable divisor in advanceSweep.
    return juce::jmax (kMinGrainSamples, (float) (characterFor (modeIndex).grainSeconds * rate));
}

void PitchShifter::prepare (double newSampleRate, int, int numChannels)
{
    sampleRate = newSampleRate;

    const auto longestSpan = 2 * (int) std::ceil (kMaxGrainSeconds * sampleRate) + 3;
    // A power of two lets "& mask" replace the modulo, also for the negative indices readTap
    // forms. At 48 kHz the span is about 8643 samples and the buffer 16384.
    bufferSize = juce::nextPowerOfTwo (longestSpan + 1);
    mask = bufferSize - 1;

    channels.resize ((size_t) juce::jmax (1, numChannels));
    for (auto& channel : channels)
        channel.buffer.assign ((size_t) bufferSize, 0.0f);

    engageRamp.reset (sampleRate, kEngageRampSeconds);
    blendRamp.reset (sampleRate, kBlendRampSeconds);
    ratioRamp.reset (sampleRate, kRatioRampSeconds);

    reset();
}

void PitchShifter::reset()
{
    for (auto& channel : channels)
    {
        std::fill (channel.buffer.begin(), channel.buffer.end(), 0.0f);
        channel.writeIndex = 0;
        channel.tapeState = 0.0f;
    }

    // Covers the phase and followers; the drift phase and ramps below are cleared here only, so
    // they carry on across a transport jump.
    resetOnTransportJump();
    wowPhase = 0.0f;
    engageRamp.setCurrentAndTargetValue (0.0f);
    blendRamp.setCurrentAndTargetValue (0.0f);
    ratioRamp.setCurrentAndTargetValue (1.0f);
}

void PitchShifter::resetOnTransportJump()
{
    phase = 0.0f;
    for (auto& channel : channels)
    {
        channel.inPower = 0.0f;
        channel.outPower = 0.0f;
        channel.levelGain = 1.0f;
    }
}

void PitchShifter::setControls (float pitchSemitones, float blendPercent, int newMode)
{
    ratio = pitchRatio (pitchSemitones);
    // Shifts smaller than 0.01 semitones either way fade the stage out, so an unshifted setting
    // ends as the dry signal rather than a delayed copy.
    engageRamp.setTargetValue (std::abs (pitchSemitones) >= kEngageThresholdSemitones ? 1.0f : 0.0f);
    blendRamp.setTargetValue (juce::jlimit (0.0f, 1.0f, blendPercent / 100.0f));

    if (newMode != mode)
    {
        mode = newMode;
        // Grain lengths differ between modes, so the old phase would stand for another delay. At
        // phase 0 the first tap is silent and the second reads half a grain back at full gain.
        phase = 0.0f;
    }
}

void PitchShifter::process (juce::dsp::AudioBlock<float> block)
{
    const auto numSamples = (int) block.getNumSamples();
    // Channels beyond the prepared count have no buffer and pass through unchanged.
    const auto numChannels = juce::jmin ((int) block.getNumChannels(), (int) channels.size());
    const auto& character = characterFor (mode);
    const auto grain = grainLength (mode, sampleRate);

    ratioRamp.setTargetValue (ratio);

    if (staysOutForTheBlock() || numChannels == 0)
    {
        // Input is still recorded while idle, so the taps find the real recent signal when the
        // stage fades in again.
        for (int ch = 0; ch < numChannels; ++ch)
            record (channels[(size_t) ch], block.getChannelPointer ((size_t) ch), numSamples);

        engageRamp.skip (numSamples);
        blendRamp.skip (numSamples);
        ratioRamp.skip (numSamples);
        return;
    }

    // The sweep is worked out once per chunk and every channel reads its taps from it, so
    // the channels stay in lockstep.
    Sweep sweep { engageRamp, blendRamp, ratioRamp, phase, wowPhase };
    SweepChunk chunk;
    for (int start = 0; start < numSamples; start += kChunkSamples)
    {
        const auto length = juce::jmin (kChunkSamples, numSamples - start);
        advanceSweep (sweep, chunk, length, character, grain);
        crossfade (chunk, length, character, grain);

        for (int ch = 0; ch < numChannels; ++ch)
            shiftChannel (channels[(size_t) ch], block.getChannelPointer ((size_t) ch) + start, chunk, length, character);
    }

    // The ramps take the sweep's sample-by-sample steps rather than one skip over the block:
    // the grain phase integrates the ratio, and rounding that depended on the block length
    // would grow into an audible difference between bounces cut differently.
    engageRamp = sweep.engage;
    blendRamp = sweep.blend;
    ratioRamp = sweep.ratio;
    phase = sweep.phase;
    wowPhase = sweep.wowPhase;
}

bool PitchShifter::staysOutForTheBlock() const noexcept
{
    // A settled ramp returns its target for every sample, so a settled 0 keeps the wet share at 0.
    const auto settledAtZero = [] (const Ramp& ramp) { return ! ramp.isSmoothing() && ramp.getTargetValue() == 0.0f; };
    return settledAtZero (engageRamp) || settledAtZero (blendRamp);
}

void PitchShifter::record (Channel& channel, const float* samples, int numSamples) const noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        channel.buffer[(size_t) channel.writeIndex] = samples[i];
        channel.writeIndex = (channel.writeIndex + 1) & mask;
    }
}

void PitchShifter::advanceSweep (Sweep& sweep, SweepChunk& chunk, int length, const Character& character,
                                 float grain) const noexcept
{
    const auto wowIncrement = (float) (kDriftRateHz / sampleRate);
    const auto isTape = character.smoothing > 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const auto engage = sweep.engage.getNextValue();
        const auto blend = sweep.blend.getNextValue();
        auto r = sweep.ratio.getNextValue();
        // Either ramp at 0 makes the sample fully dry, which the later steps take as the sign to
        // skip it.
        chunk.wet[(size_t) i] = engage * blend;

        // An idle sample moves nothing: its phase is never read.
        if (chunk.wet[(size_t) i] != 0.0f)
        {
            // Drift depth is 0 except for tape, where the ratio sways by up to 0.35 percent either
            // way.
            r *= 1.0f + character.driftDepth * std::sin (juce::MathConstants<float>::twoPi * sweep.wowPhase);
            // The delay is phase times grain, so it changes by 1 - r samples per sample and the
            // tap reads at speed r. With r = 2 the delay shrinks by one sample each time; with r =
            // 1 it stands still; with r = 0 it grows by one, holding the read point in place.
            sweep.phase = wrapPhase (sweep.phase - (r - 1.0f) / grain);

            if (isTape)
                sweep.wowPhase = wrapPhase (sweep.wowPhase + wowIncrement);
        }
        chunk.phase[(size_t) i] = sweep.phase;
    }
}

void PitchShifter::crossfade (SweepChunk& chunk, int length, const Character& character, float grain) const noexcept
{
    // readTap also reads one sample beyond the whole delay, so this limit keeps its older
    // neighbour from wrapping round onto the newest sample.
    const auto maxDelay = (float) (bufferSize - 2);

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        const auto p = chunk.phase[i];
        const auto otherPhase = fast::select (p >= 0.5f, p - 0.5f, p + 0.5f);
        chunk.delay1[i] = fast::clamp (p * grain, 0.0f, maxDelay);
        chunk.delay2[i] = fast::clamp (otherPhase * grain, 0.0f, maxDelay);
        // Tap 1 jumps between delay 0 and a full grain where p wraps, and tap 2 does so at p =
        // 0.5; the sine and cosine are 0 at just those points. Their squares add up to 1, which
        // keeps the power even between them.
        chunk.gain1[i] = fast::max (0.0f, fast::sin (fast::kPi * p));
        chunk.gain2[i] = std::abs (fast::cos (fast::kPi * p));
    }

    const auto exponent = character.crossfadeExponent;
    if (exponent >= 1.0f)
        return;

    // An exponent below 1 lifts the quieter tap, so the two overlap for longer, and the division
    // below restores unit power. At p = 0.1 the gains 0.31 and 0.95 become 0.59 and 0.98, then
    // 0.52 and 0.86.
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        chunk.gain1[i] = fast::pow (chunk.gain1[i], exponent);
        chunk.gain2[i] = fast::pow (chunk.gain2[i], exponent);
    }

    // Apart from the powers: std::sqrt may set errno, which keeps its loop scalar.
    for (size_t i = 0; i < (size_t) length; ++i)
    {
        const auto norm = fast::max (std::sqrt (chunk.gain1[i] * chunk.gain1[i] + chunk.gain2[i] * chunk.gain2[i]),
                                     kMinCrossfadeNorm);
        chunk.gain1[i] /= norm;
        chunk.gain2[i] /= norm;
    }
}

void PitchShifter::shiftChannel (Channel& channel, float* samples, const SweepChunk& chunk, int length,
                                 const Character& character) const noexcept
{
    const auto isTape = character.smoothing > 0.0f;

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        const auto x = samples[i];
        // Written before the taps are read, so that a delay of 0 finds the current sample. The
        // buffer takes the dry input, so shifted output never feeds back.
        channel.buffer[(size_t) channel.writeIndex] = x;

        const auto wet = chunk.wet[i];
        if (wet != 0.0f)
        {
            auto y = chunk.gain2[i] * readTap (channel, chunk.delay2[i]) + chunk.gain1[i] * readTap (channel, chunk.delay1[i]);
            if (isTape)
            {
                // One-pole low-pass that moves 0.4 of the way to the new value on each sample.
                y = channel.tapeState + character.smoothing * (y - channel.tapeState);
                channel.tapeState = y;
            }

            // Output power is measured before levelGain is applied, so the correction does not
            // chase its own effect.
            channel.inPower += (x * x - channel.inPower) * kFollowerCoefficient;
            channel.outPower += (y * y - channel.outPower) * kFollowerCoefficient;
            // Near silence the gain holds its last value instead of following a ratio of tiny
            // powers.
            if (channel.inPower > kMinFollowerPower && channel.outPower > kMinFollowerPower)
            {
                // The root turns a power ratio into an amplitude gain: powers of 0.04 in and 0.01
                // out give a target of 2.
                const auto target = juce::jlimit (kMinLevelGain, kMaxLevelGain, std::sqrt (channel.inPower / channel.outPower));
                channel.levelGain += (target - channel.levelGain) * kLevelGainCoefficient;
            }

            samples[i] = x + wet * (y * channel.levelGain - x);
        }

        channel.writeIndex = (channel.writeIndex + 1) & mask;
    }
}

// Expects a delay of 0 or more, which crossfade's clamp ensures, because the cast truncates
// towards zero. A delay of 2.25 mixes 0.75 of the sample two back with 0.25 of the one three back.
float PitchShifter::readTap (const Channel& channel, float delay) const noexcept
{
    const auto whole = (int) delay;
    const auto fraction = delay - (float) whole;
    const auto newer = channel.buffer[(size_t) ((channel.writeIndex - whole) & mask)];
    const auto older = channel.buffer[(size_t) ((channel.writeIndex - whole - 1) & mask)];
    return newer + fraction * (older - newer);
}

} // namespace cindral
