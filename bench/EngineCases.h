#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace cindral::bench
{

constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kNumChannels = 2;

/** About two seconds of stereo material played in a loop: two tones and a little noise,
    peaking near -6 dBFS, so every follower and filter sees a moving signal. */
class Material
{
public:
    Material();

    /** Copies the next block, times `gain`, into the first kBlockSize samples of `destination`. */
    void nextBlock (juce::AudioBuffer<float>& destination, float gain) noexcept;

private:
    juce::AudioBuffer<float> samples;
    int position = 0;
};

/** One measured workload: a processor (or the floor's bare oversampler) at 48 kHz stereo in
    512-sample blocks. A round is what one benchmark iteration times; the silence case plays its
    loud material in the unmeasured setUpRound. */
class EngineCase
{
public:
    virtual ~EngineCase() = default;

    virtual int framesPerRound() const noexcept = 0;
    virtual bool setsUpRounds() const noexcept { return false; }
    virtual void setUpRound() noexcept {}
    virtual void runRound() noexcept = 0;

    /** Plays rounds for this much audio so that ramps, meters and followers have settled
        before anything is measured. */
    void warmUp (double seconds) noexcept;
};

/** Case names in report order: the floor and default at 2x, 4x and 8x, then hot, everything,
    silence, sustained silence, waking, alternating signal and silence, the bounces and the peer. */
const std::vector<std::string>& engineCaseNames();

/** nullptr for an unknown name; throws std::runtime_error saying why when a case cannot run
    on this machine (a peer that is not installed). */
std::unique_ptr<EngineCase> makeEngineCase (const std::string& name);

} // namespace cindral::bench
