#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace cindral
{

/** Two-tap delay-line pitch shifter with four stretch characters and a blend, before the drive.

    Each channel is written into a circular buffer and read back by two taps half a grain apart
    whose delays sweep at a rate set by the pitch ratio; each tap is faded out where its delay
    jumps. A slow level follower holds the shifted signal at the input's loudness. All channels
    share one grain phase so that identical channels stay identical. */
class PitchShifter
{
public:
    enum Mode { tight = 0, wide = 1, tape = 2, grit = 3 };

    void prepare (double sampleRate, int maxBlockSize, int numChannels);

    /** Clears buffers, phases, followers and ramps: the state prepare leaves. */
    void reset();

    /** A host transport jump restarts the grain and the level followers; the buffers are kept. */
    void resetOnTransportJump();

    /** Once per block: pitch in semitones, blend in percent (0..100), stretch mode index. */
    void setControls (float pitchSemitones, float blendPercent, int mode);

    void process (juce::dsp::AudioBlock<float> block);

    /** 2^(st / 12) from -12 up; below that falling linearly to 0 (a frozen grain) at -24. */
    static float pitchRatio (float semitones) noexcept;

    /** Grain length in samples for a mode at a sample rate, never below 16. */
    static float grainLength (int mode, double sampleRate) noexcept;

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    struct Channel
    {
        std::vector<float> buffer;
        int writeIndex = 0;
        float tapeState = 0.0f;
        float inPower = 0.0f;
        float outPower = 0.0f;
        float levelGain = 1.0f;
    };

    struct Character
    {
        float grainSeconds;
        float crossfadeExponent;
        float driftDepth;
        float smoothing;
    };

    struct Sweep
    {
        Ramp engage, blend, ratio;
        float phase = 0.0f;
        float wowPhase = 0.0f;
    };

    static const Character& characterFor (int mode) noexcept;

    /** True when the engage or blend ramp has settled at 0: the output is the input throughout. */
    bool staysOutForTheBlock() const noexcept;

    /** Writes the block into the channel's buffer only, as an idle stage does. */
    void record (Channel& channel, const float* samples, int numSamples) const noexcept;

    /** The grain sweep over a chunk of samples, the same for every channel. */
    struct SweepChunk;

    /** Steps the ramps, the drift and the grain phase over a chunk, one sample after another. */
    void advanceSweep (Sweep& sweep, SweepChunk& chunk, int length, const Character& character, float grain) const noexcept;

    /** Tap delays and crossfade gains from the chunk's phases; the samples are independent. */
    void crossfade (SweepChunk& chunk, int length, const Character& character, float grain) const noexcept;

    /** Writes a channel's chunk into its buffer and replaces it with the blend of the two taps. */
    void shiftChannel (Channel& channel, float* samples, const SweepChunk& chunk, int length,
                       const Character& character) const noexcept;

    float readTap (const Channel& channel, float delay) const noexcept;

    std::vector<Channel> channels;
    int bufferSize = 0;
    int mask = 0;
    double sampleRate = 44100.0;
    int mode = tight;
    float phase = 0.0f;
    float wowPhase = 0.0f;
    float ratio = 1.0f;
    Ramp engageRamp, blendRamp, ratioRamp;
};

} // namespace cindral
