#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Tempo-synced or free low-frequency oscillator, evaluated at the start and end of each run
    of samples: the host's position is taken once per block, the runs then step through it.

    Synced modes take their phase from the host's musical position (or from a beat counter of
    their own when the host gives none), so a replayed passage replays the same modulation.
    Free mode counts cycles in Hz and keeps running while the transport is stopped. */
class ModulationLfo
{
public:
    enum Division { straight = 0, triplet = 1, dotted = 2, freeRunning = 3 };
    enum Shape { sine = 0, triangle = 1, sawUp = 2, sawDown = 3, square = 4, sampleAndHold = 5 };

    struct Settings
    {
        int rateIndex = 5;
        int division = straight;
        float freeRateHz = 2.0f;
        int shape = sine;
        bool retrigger = true;
    };

    void prepare (double sampleRate);
    void reset();
    void setSettings (const Settings& newSettings);
    /** Takes the host's position at the start of a block. */
    void follow (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position);
    /** Moves over the block's next numSamples: the values at their start and end. */
    void advance (int numSamples);

    float getPhaseStart() const noexcept { return phaseStart; }
    float getPhaseEnd() const noexcept   { return phaseEnd; }
    float getValueStart() const noexcept { return valueStart; }
    float getValueEnd() const noexcept   { return valueEnd; }

    static float waveform (int shape, float phase, juce::int64 cycleIndex) noexcept;
    static juce::String divisionSuffix (int division);

    /** Destination laws; depth in 0..1, value in -1..1. */
    static float frequencyFactor (float value, float depth) noexcept;
    static float volumeGain (float value, float depth) noexcept;
    static float panPosition (float value, float depth) noexcept;
    static float modulateZovaz (float amount, float value, float depth) noexcept;

    /** Gain interpolated from startGain to endGain over the block, on every channel. */
    static void applyVolume (juce::dsp::AudioBlock<float> block, float startGain, float endGain) noexcept;
    /** Constant-power pan of channels 0 and 1, interpolated from startPan to endPan. */
    static void applyPan (juce::dsp::AudioBlock<float> block, float startPan, float endPan) noexcept;

private:
    void followSynced (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept;
    void setStart (double cycles) noexcept;
    void setEnd (double cycles) noexcept;
    double beatsPerCycle() const noexcept;

    double sampleRate = 44100.0;
    Settings settings;

    double beatCounter = 0.0;
    double anchorPpq = 0.0;
    double freePhase = 0.0;
    double syncedCycles = 0.0, syncedBpm = 120.0; // where the synced cycle stands in the block, and its tempo
    bool wasPlaying = false;

    float phaseStart = 0.0f, phaseEnd = 0.0f, valueStart = 0.0f, valueEnd = 0.0f;
};

} // namespace cindral
