/*
 * Runs a low-frequency oscillator block by block and turns its values into frequency, volume, pan
 * and amount modulation. For each block follow takes in the transport, then advance evaluates the
 * waveform at the block's two ends and moves the position on. Free running counts cycles from a
 * rate in hertz, while the synced divisions derive them from the host's beat position or, lacking
 * that, from an internal beat counter. The static helpers map a value and a depth to a control,
 * and the apply functions ramp between two such results across a block.
 */
#include "engine/ModulationLfo.h"

#include "engine/FastMath.h"

#include <array>
#include <cmath>

namespace cindral
{

namespace
{
    constexpr double kDefaultBpm = 120.0;
    constexpr double kMinBeatsPerCycle = 0.0001;
    constexpr double kTripletFactor = 2.0 / 3.0;
    constexpr double kDottedFactor = 1.5;
    constexpr double kFreePhaseWrapCycles = 1000000.0;
    // Indexed by the rate setting, each entry half the one before: index 3 is 4 beats, which lasts
    // 2 seconds at 120 BPM.
    constexpr std::array<double, 10> kBeatsPerCycleByRate { 32.0, 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };

    constexpr float kOctavesAtFullDepth = 2.0f;
    constexpr float kVolumeCutAtFullDepthDb = -18.0f;

    constexpr juce::uint32 kHashMultiplierA = 0x9E3779B1u;
    constexpr juce::uint32 kHashMultiplierB = 0x85EBCA77u;
    constexpr juce::uint32 kHashValueMask = 0xFFFFFFu;
    constexpr float kHashValueScale = 1.0f / 8388608.0f; // 2^-23: 24 bits span 0..2

    // Hosts report their position with rounding that depends on how they cut the stream. On a
    // grid of 2^-30 cycle (far finer than a sample at any rate) the same moment gives the same
    // phase however it was reached, so a step of the square or the sample-and-hold falls on the
    // same sample in every bounce.
    constexpr double kPhaseGridSteps = 1073741824.0;

    double onPhaseGrid (double cycles) noexcept
    {
        return std::round (cycles * kPhaseGridSteps) / kPhaseGridSteps;
    }

    template <typename FloatType>
    FloatType fractionalPart (FloatType x) noexcept
    {
        return x - std::floor (x);
    }

    // A repeatable pseudo-random value from -1 up to just below 1. It depends on the cycle index
    // alone, so returning to a cycle gives the same step again.
    float hashedStep (juce::int64 cycleIndex) noexcept
    {
        // Wraps modulo 2^32 on purpose: the steps must be identical on every platform and run.
        auto x = (juce::uint32) cycleIndex;
        x *= kHashMultiplierA;
        x ^= x >> 15;
        x *= kHashMultiplierB;
        x ^= x >> 13;
        return (float) (x & kHashValueMask) * kHashValueScale - 1.0f;
    }

    /** A value moving linearly from start at the first sample to end at the last. */
    struct BlockRamp
    {
        // Five samples from 0 to 1 give 0, 0.25, 0.5, 0.75 and 1. A block of one sample divides by
        // 1 rather than 0 and gets the start value.
        BlockRamp (float startValue, float endValue, size_t numSamples) noexcept
            : start (startValue),
              span (endValue - startValue),
              lastIndex (numSamples > 1 ? (float) (numSamples - 1) : 1.0f)
        {
        }

        float at (size_t sample) const noexcept { return start + span * (float) sample / lastIndex; }

        float start, span, lastIndex;
    };

    struct PanGains
    {
        float left, right;
    };

    // Takes a pan of -1..1 to an angle of 0..pi/2, where the squared gains add up to 2. Centre
    // gives about 1 on both sides; hard left gives sqrt 2 and 0.
    PanGains constantPowerGains (float pan) noexcept
    {
        const auto angle = juce::MathConstants<float>::halfPi * (0.5f + 0.5f * pan);
        return { juce::MathConstants<float>::sqrt2 * fast::cos (angle),
                 juce::MathConstants<float>::sqrt2 * fast::sin (angle) };
    }
}

// Restarts just the beat counter; the free phase and the retrigger anchor hold until reset.
void ModulationLfo::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    beatCounter = 0.0;
}

void ModulationLfo::reset()
{
    beatCounter = 0.0;
    freePhase = 0.0;
    anchorPpq = 0.0;
    syncedCycles = 0.0;
    wasPlaying = false;
    phaseStart = phaseEnd = valueStart = valueEnd = 0.0f;
}

void ModulationLfo::setSettings (const Settings& newSettings)
{
    settings = newSettings;
}

void ModulationLfo::follow (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    if (settings.division != freeRunning)
    {
        followSynced (position);
        return;
    }

    const auto playing = position.hasValue() && position->getIsPlaying();
    // Only the change from stopped to playing restarts the phase, so wasPlaying must be updated
    // after this test. A missing position counts as stopped.
    if (settings.retrigger && playing && ! wasPlaying)
        freePhase = 0.0;
    wasPlaying = playing;
}

void ModulationLfo::followSynced (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept
{
    // Where the host gives no beat position, the beats counted by advance stand in for it.
    auto ppq = beatCounter;
    auto playing = false;
    syncedBpm = kDefaultBpm;
    if (position.hasValue())
    {
        syncedBpm = position->getBpm().orFallback (kDefaultBpm);
        ppq = position->getPpqPosition().orFallback (beatCounter);
        playing = position->getIsPlaying();
    }

    // With 4 beats per cycle and playback starting at beat 5, retrigger makes that moment cycle 0.
    // Without it the origin is beat 0, giving 1.25 cycles, a quarter of the way through a cycle.
    if (settings.retrigger && playing && ! wasPlaying)
        anchorPpq = ppq;
    wasPlaying = playing;

    const auto origin = settings.retrigger ? anchorPpq : 0.0;
    syncedCycles = (ppq - origin) / beatsPerCycle();
}

void ModulationLfo::advance (int numSamples)
{
    const auto seconds = numSamples / juce::jmax (sampleRate, 1.0);
    if (settings.division == freeRunning)
    {
        // The start is evaluated before the phase moves. At 48 kHz, 480 samples last 0.01 s, so 2
        // Hz advances it by 0.02 cycles.
        setStart (freePhase);
        freePhase += seconds * settings.freeRateHz;
        setEnd (freePhase);

        // Keeps the double precise enough for the fractional phase after days of running.
        if (freePhase > kFreePhaseWrapCycles)
            freePhase = std::fmod (freePhase, kFreePhaseWrapCycles);
        return;
    }

    const auto beats = seconds * syncedBpm / 60.0;
    setStart (syncedCycles);
    // Lets a further advance carry on from here; the next synced follow overwrites it from the
    // beat position.
    syncedCycles += beats / beatsPerCycle();
    setEnd (syncedCycles);
    beatCounter += beats;
}

double ModulationLfo::beatsPerCycle() const noexcept
{
    // An index outside the table is held to its nearest end. Index 5 is 1 beat, so dotted gives
    // 1.5 and triplet two thirds.
    const auto rate = (size_t) juce::jlimit (0, (int) kBeatsPerCycleByRate.size() - 1, settings.rateIndex);
    const auto factor = settings.division == triplet ? kTripletFactor
                      : settings.division == dotted  ? kDottedFactor
                                                     : 1.0;
    return juce::jmax (kMinBeatsPerCycle, kBeatsPerCycleByRate[rate] * factor);
}

void ModulationLfo::setStart (double cycles) noexcept
{
    // Rounding comes first so that phase and cycle index agree at a cycle boundary. Flooring also
    // handles positions before the origin: -0.25 cycles is phase 0.75 of cycle -1.
    cycles = onPhaseGrid (cycles);
    phaseStart = (float) fractionalPart (cycles);
    valueStart = waveform (settings.shape, phaseStart, (juce::int64) std::floor (cycles));
}

void ModulationLfo::setEnd (double cycles) noexcept
{
    cycles = onPhaseGrid (cycles);
    phaseEnd = (float) fractionalPart (cycles);
    valueEnd = waveform (settings.shape, phaseEnd, (juce::int64) std::floor (cycles));
}

float ModulationLfo::waveform (int shape, float phase, juce::int64 cycleIndex) noexcept
{
    switch (shape)
    {
        case sine:          return std::sin (juce::MathConstants<float>::twoPi * phase);
        // The quarter-cycle shift starts the triangle at 0 and rising, like the sine: 1 at phase
        // 0.25 and -1 at 0.75.
        case triangle:      return 1.0f - 4.0f * std::abs (fractionalPart (phase + 0.25f) - 0.5f);
        case sawUp:         return 2.0f * phase - 1.0f;
        case sawDown:       return 1.0f - 2.0f * phase;
        case square:        return phase < 0.5f ? 1.0f : -1.0f;
        case sampleAndHold: return hashedStep (cycleIndex);
        default:            return 0.0f;
    }
}

juce::String ModulationLfo::divisionSuffix (int division)
{
    switch (division)
    {
        case triplet: return "T";
        case dotted:  return ".";
        default:      return {};
    }
}

// At full depth the values -1, 0 and 1 give factors of 0.25, 1 and 4.
float ModulationLfo::frequencyFactor (float value, float depth) noexcept
{
    return std::exp2 (kOctavesAtFullDepth * depth * value);
}

// The top of the waveform leaves the level alone and the rest cuts it: at full depth 0 gives -9 dB
// and -1 gives -18 dB.
float ModulationLfo::volumeGain (float value, float depth) noexcept
{
    return juce::Decibels::decibelsToGain (0.5f * (1.0f - value) * kVolumeCutAtFullDepthDb * depth);
}

float ModulationLfo::panPosition (float value, float depth) noexcept
{
    return juce::jlimit (-1.0f, 1.0f, depth * value);
}

// Scales the amount downwards from its setting: at full depth 0.8 stays 0.8 for a value of 1,
// becomes 0.4 for 0 and reaches 0 for -1.
float ModulationLfo::modulateZovaz (float amount, float value, float depth) noexcept
{
    return juce::jlimit (0.0f, 1.0f, amount * (1.0f - (1.0f - value) * 0.5f * depth));
}

void ModulationLfo::applyVolume (juce::dsp::AudioBlock<float> block, float startGain, float endGain) noexcept
{
    const auto numSamples = block.getNumSamples();
    const BlockRamp gain (startGain, endGain, numSamples);

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        for (size_t i = 0; i < numSamples; ++i)
            data[i] *= gain.at (i);
    }
}

void ModulationLfo::applyPan (juce::dsp::AudioBlock<float> block, float startPan, float endPan) noexcept
{
    // Panning needs two sides, so a mono block passes unchanged.
    if (block.getNumChannels() < 2)
        return;

    const auto numSamples = block.getNumSamples();
    const BlockRamp pan (startPan, endPan, numSamples);
    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);

    for (size_t i = 0; i < numSamples; ++i)
    {
        // The position is ramped and the gains follow from it at each sample, which keeps the
        // power constant during the move; ramping the gains directly would dip between the ends.
        const auto gains = constantPowerGains (pan.at (i));
        left[i] *= gains.left;
        right[i] *= gains.right;
    }
}

} // namespace cindral
