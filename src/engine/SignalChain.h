#pragma once

#include "engine/AutoGain.h"
#include "engine/BlockParameters.h"
#include "engine/BoostFilter.h"
#include "engine/DryDelay.h"
#include "engine/Glide.h"
#include "engine/LowCutFilter.h"
#include "engine/ModulationLfo.h"
#include "engine/PitchShifter.h"
#include "engine/Saturator.h"
#include "engine/ScatterEq.h"
#include "engine/SpectrumAnalyser.h"
#include "engine/StereoStage.h"
#include "engine/VisualState.h"
#include "engine/ZovazCompressor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <optional>

namespace cindral
{

/** The audio engine: every stage in the order a block passes through them, the oversampled
    wet path, the latency-matched dry path, mix, delta and the values published for the editor.

    Not thread-safe: prepare and reset run while the host is not processing, process runs on
    the audio thread and neither locks nor allocates. */
class SignalChain
{
public:
    /** The Quality parameter's factors: 2x, 4x and 8x through the polyphase IIR half-band
        filters. Bounces may also use the 8x linear-phase (equiripple FIR) filters. */
    static constexpr int kNumOversamplers = 3;
    static constexpr int kLinearPhase8x = 3;

    /** Follow the Quality parameter, block by block. */
    static constexpr int kFollowQuality = -1;

    /** Decisions taken once per run of samples fall on a grid of cells of this many samples,
        counted from the last reset, however the host cuts its blocks, so a bounce comes out the
        same at every block size. Auto gain aims once per cell. While a setting moves within a
        block (an LFO routed somewhere, a control on its way), the whole chain runs cell by cell
        and the glides step on the grid too; held still, the stages give the same samples
        however long their runs are, and a block runs in one piece. */
    static constexpr int kCellSamples = 32;

    SignalChain();

    /** Holds the oversampling at one choice (0..2 the Quality factors, kLinearPhase8x) instead of
        following the Quality parameter, from the next prepare on: a bounce at a higher quality
        than playback. kFollowQuality (or anything outside the choices) lets go again. */
    void setFixedOversampling (int choice) noexcept;

    void prepare (double sampleRate, int maxBlockSize, int numChannels, const BlockParameters& params);

    /** Returns every stage to the state prepare leaves, keeping the allocations: a host that
        stops and starts without preparing again hears what a new instance would play. */
    void reset (const BlockParameters& params);

    /** Processes the first numChannels channels of the buffer; the caller clears the others. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels, const BlockParameters& params,
                  const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept;

    /** Bypassed, the output fades into the delayed dry path, so it keeps the reported latency
        and switching makes no jump. The stages keep running, so their state is current when the
        effect comes back in. */
    void setBypassed (bool shouldBeBypassed) noexcept { bypassRamp.setTargetValue (shouldBeBypassed ? 1.0f : 0.0f); }

    /** Latency of the oversampler in use, rounded to whole samples. */
    int getLatencySamples() const noexcept;

    static int oversamplingIndexFor (const BlockParameters& params) noexcept;

    /** The oversampler a block uses: the fixed one, else the Quality parameter's. */
    int oversamplerInUse (const BlockParameters& params) const noexcept;

    VisualState& getVisualState() noexcept           { return visualState; }
    SpectrumAnalyser& getInputAnalyser() noexcept    { return inputAnalyser; }
    SpectrumAnalyser& getOutputAnalyser() noexcept   { return outputAnalyser; }
    double getSampleRate() const noexcept            { return sampleRate; }

private:
    /** What the display shows of a run: its zovaz, boost and pan at its start, and its boost
        frequency at its end. */
    struct RunOutcome
    {
        float zovazAmount = 0.0f, freqHz = 0.0f, boostDb = 0.0f, lfoPan = 0.0f;
    };

    bool settingsMoveWithinBlock (const BlockParameters& params) const noexcept;
    RunOutcome processRun (juce::AudioBuffer<float>& run, int numChannels, const BlockParameters& params) noexcept;
    void followTransport (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept;

    float oversamplerLatency() const noexcept;
    /** The run's zovaz amount, from where the last run left it to its value at the run's end. */
    Glide zovazGlide (const BlockParameters& params, float lfoStart, float lfoEnd) noexcept;
    void setRampsWithoutRamping (const BlockParameters& params) noexcept;
    void delayDryPath (int numChannels, int numSamples) noexcept;
    void runOversampledSaturator (juce::dsp::AudioBlock<float> block) noexcept;
    bool encodeDrivePlacement (juce::AudioBuffer<float>& buffer, int placement, int numSamples) noexcept;
    void decodeDrivePlacement (juce::AudioBuffer<float>& buffer, int placement, int numSamples) noexcept;
    void mixDryAndWet (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void subtractDry (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void fadeTowardsBypass (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    void publish (const RunOutcome& lastRun, float gainReductionDb, float inputRms, float outputRms) noexcept;

    PitchShifter pitchShifter;
    ScatterEq scatterEq;
    BoostFilter boostFilter;
    Saturator saturator;
    LowCutFilter lowCut;
    ZovazCompressor zovazCompressor;
    AutoGain autoGain;
    StereoStage stereoStage;
    ModulationLfo lfo;
    SpectrumAnalyser inputAnalyser, outputAnalyser;

    void prepareOversamplers();

    // The linear-phase one is designed only while a bounce asks for it.
    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, kNumOversamplers + 1> oversamplers;
    int oversamplingIndex = 1;
    int fixedOversampling = kFollowQuality, fixedOversamplingAtNextPrepare = kFollowQuality;
    bool oversamplersReady = false;

    // The half of a mid/side pair that is not driven waits as long as the driven half takes
    // through the oversampler, as the dry path does.
    DryDelay dryDelay, stashDelay;
    int stashedPlacement = -1;
    juce::AudioBuffer<float> dryBuffer, stashBuffer;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> freqRamp, focusRamp, mixRamp, outputRamp;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassRamp;
    double previousPpq = -1.0;
    int samplesIntoCell = 0; // where the stream stands in the current cell
    int runCapacity = kCellSamples; // the longest run: the prepared block size, at least one cell
    std::optional<float> zovazReached; // the zovaz amount the last run arrived at; none after a reset

    VisualState visualState;

    double sampleRate = 44100.0;
    int channels = 1;
};

} // namespace cindral
