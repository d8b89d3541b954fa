/*
 * Runs the whole effect on a host block, in place. process() sets the ramp targets and block-wide
 * settings, cuts the block into runs and hands each to processRun(), which takes a dry copy,
 * drives the wet path through pitch, filters, saturation and compression, then mixes, clips and
 * fades towards bypass. The dry copy is delayed by the latency of the oversampler in use, so every
 * later comparison or blend of the two paths is aligned. prepare() must come first: it allocates
 * for the longest run and the largest latency, and process() relies on those sizes. What a run
 * leaves behind, such as the zovaz amount reached and the position within a cell, carries over to
 * the next block until reset().
 */
#include "engine/SignalChain.h"

#include "engine/SafetyClipper.h"

namespace cindral
{

namespace
{
    constexpr double kFreqRampSeconds = 0.05;
    constexpr double kControlRampSeconds = 0.02;
    constexpr double kBypassFadeSeconds = 0.01;
    constexpr float kMaxBoostDb = 18.0f;
    constexpr float kBoostExponent = 0.8f;

    enum DrivePlacement { stereoPlacement = 0, midPlacement = 1, sidePlacement = 2 };

    float outputGain (float decibels) noexcept
    {
        // At -100 dB and below the gain is exactly zero, so the lowest output settings are silent.
        return juce::Decibels::decibelsToGain (decibels, -100.0f);
    }

    float blockRms (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        // Summed in double so that long blocks keep their small squares. The division needs at
        // least one channel and one sample, which process() checks before calling.
        double sum = 0.0;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* data = buffer.getReadPointer (ch);
            for (int i = 0; i < numSamples; ++i)
                sum += (double) data[i] * (double) data[i];
        }
        return (float) std::sqrt (sum / (double) (numChannels * numSamples));
    }

    // A host's NaN or Inf would otherwise settle in every filter and follower for good; as
    // silence it costs one block of sound and nothing after it.
    void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* data = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                data[i] = std::isfinite (data[i]) ? data[i] : 0.0f;
        }
    }

    float zovazAmountOf (const BlockParameters& p) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, p[param::zovaz] / 100.0f);
    }

    ModulationLfo::Settings lfoSettingsFrom (const BlockParameters& p) noexcept
    {
        ModulationLfo::Settings s;
        s.rateIndex = p.choice (param::lfoRate);
        s.division = p.choice (param::lfoDiv);
        s.freeRateHz = juce::jlimit (0.001f, 200.0f, p[param::lfoRateHz]);
        s.shape = p.choice (param::lfoShape);
        s.retrigger = p.isOn (param::lfoRetrig);
        return s;
    }
}

SignalChain::SignalChain() = default;

int SignalChain::oversamplingIndexFor (const BlockParameters& params) noexcept
{
    return juce::jlimit (0, kNumOversamplers - 1, params.choice (param::oversample));
}

void SignalChain::setFixedOversampling (int choice) noexcept
{
    // Only noted here and taken up by prepare(), because the linear-phase oversampler is built
    // there. A choice out of range falls back to following the quality parameter.
    fixedOversamplingAtNextPrepare = juce::isPositiveAndNotGreaterThan (choice, kLinearPhase8x) ? choice : kFollowQuality;
}

int SignalChain::oversamplerInUse (const BlockParameters& params) const noexcept
{
    // A fixed choice overrides the parameter. The linear-phase slot can only be picked while
    // fixedOversampling names it, which is also the condition for prepareOversamplers() to fill
    // it.
    return fixedOversampling != kFollowQuality ? fixedOversampling : oversamplingIndexFor (params);
}

void SignalChain::prepareOversamplers()
{
    using Oversampling = juce::dsp::Oversampling<float>;
    const auto make = [this] (size_t factorExponent, Oversampling::FilterType type)
    {
        // The last two arguments ask for the highest filter quality and a whole-sample latency,
        // which lets the host's compensation and the dry delay match the wet path.
        auto oversampler = std::make_unique<Oversampling> ((size_t) channels, factorExponent, type, true, true);
        oversampler->initProcessing ((size_t) runCapacity);
        return oversampler;
    };

    // Slot k oversamples by 2^(k + 1): slot 0 by 2, slot 2 by 8. They are all built up front, so a
    // change of quality during playback is just a change of index, with no allocation.
    for (size_t k = 0; k < (size_t) kNumOversamplers; ++k)
        oversamplers[k] = make (k + 1, Oversampling::filterHalfBandPolyphaseIIR);

    oversamplers[(size_t) kLinearPhase8x] = fixedOversampling == kLinearPhase8x ? make (3, Oversampling::filterHalfBandFIREquiripple)
                                                                      : nullptr;
    oversamplersReady = true;
}

void SignalChain::prepare (double newSampleRate, int maxBlockSize, int numChannels, const BlockParameters& params)
{
    sampleRate = newSampleRate;
    // No run is longer than this. A host block above the announced maximum is still handled: with
    // a capacity of 512, a steady block of 1200 samples is cut into runs of 512, 512 and 176.
    runCapacity = juce::jmax (maxBlockSize, kCellSamples);
    channels = juce::jmax (1, numChannels);

    pitchShifter.prepare (sampleRate, runCapacity, channels);
    scatterEq.prepare (sampleRate, channels);
    boostFilter.prepare (sampleRate);
    lowCut.prepare (sampleRate, channels);
    zovazCompressor.prepare (sampleRate);
    autoGain.prepare (sampleRate, kCellSamples);
    stereoStage.prepare (sampleRate);
    lfo.prepare (sampleRate);
    inputAnalyser.prepare (sampleRate);
    outputAnalyser.prepare (sampleRate);

    // Must precede prepareOversamplers(), which reads it to decide whether the linear-phase slot
    // is filled.
    fixedOversampling = fixedOversamplingAtNextPrepare;
    prepareOversamplers();
    saturator.prepare (8.0 * sampleRate, channels);

    // The delays are sized for the slowest oversampler present, so switching between them never
    // needs more memory. A largest latency of 60 samples gives room for 68.
    float largestLatency = 0.0f;
    for (const auto& oversampler : oversamplers)
        if (oversampler != nullptr)
            largestLatency = juce::jmax (largestLatency, oversampler->getLatencyInSamples());

    const auto maxDelay = juce::jmax ((int) std::ceil (largestLatency) + 8, 8);
    dryDelay.prepare (maxDelay, channels);
    // One channel is enough: only the half of a mid/side pair that is not driven gets stashed.
    stashDelay.prepare (maxDelay, 1);

    dryBuffer.setSize (channels, runCapacity);
    stashBuffer.setSize (1, runCapacity);

    freqRamp.reset (sampleRate, kFreqRampSeconds);
    focusRamp.reset (sampleRate, kControlRampSeconds);
    mixRamp.reset (sampleRate, kControlRampSeconds);
    outputRamp.reset (sampleRate, kControlRampSeconds);
    bypassRamp.reset (sampleRate, kBypassFadeSeconds);

    // Comes last, since it clears the stages and snaps the ramps that were set up above.
    reset (params);
}

void SignalChain::reset (const BlockParameters& params)
{
    for (auto& oversampler : oversamplers)
        if (oversampler != nullptr)
            oversampler->reset();

    pitchShifter.reset();
    scatterEq.reset();
    boostFilter.reset();

    // The drive starts where the control stands: a glide up from nothing would make every
    // start louder or softer for as long as auto gain takes to catch up.
    saturator.setZovaz (zovazAmountOf (params));
    saturator.reset();
    lowCut.reset();
    zovazCompressor.reset();
    autoGain.reset();
    stereoStage.reset();
    lfo.reset();
    inputAnalyser.clear();
    outputAnalyser.clear();
    dryDelay.reset();
    stashDelay.reset();
    // Matches no placement, so the first stereo run after a reset counts as a change of placement.
    stashedPlacement = -1;
    setRampsWithoutRamping (params);
    oversamplingIndex = oversamplerInUse (params);
    previousPpq = -1.0;
    samplesIntoCell = 0;
    zovazReached.reset();
    visualState.reset();
}

void SignalChain::setRampsWithoutRamping (const BlockParameters& params) noexcept
{
    freqRamp.setCurrentAndTargetValue (params[param::freq]);
    focusRamp.setCurrentAndTargetValue (params[param::resonance]);
    mixRamp.setCurrentAndTargetValue (params[param::mix] / 100.0f);
    outputRamp.setCurrentAndTargetValue (outputGain (params[param::output]));
    // The bypass target is not among the parameters, so it is kept as it stands and a fade under
    // way simply jumps to its end.
    bypassRamp.setCurrentAndTargetValue (bypassRamp.getTargetValue());
}

float SignalChain::oversamplerLatency() const noexcept
{
    const auto& oversampler = oversamplers[(size_t) oversamplingIndex];
    return oversampler != nullptr ? oversampler->getLatencyInSamples() : 0.0f;
}

int SignalChain::getLatencySamples() const noexcept
{
    return juce::roundToInt (oversamplerLatency());
}

void SignalChain::process (juce::AudioBuffer<float>& buffer, int numChannels, const BlockParameters& p,
                           const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept
{
    const int n = buffer.getNumSamples();
    const int c = juce::jmin (numChannels, buffer.getNumChannels());
    if (c < 1 || n < 1)
        return;

    // A buffer flagged as cleared holds only zeros and needs no scan.
    if (! buffer.hasBeenCleared())
        silenceNonFiniteSamples (buffer, c, n);

    // Targets are set before settingsMoveWithinBlock() asks whether the ramps are moving; asked
    // earlier, it would miss a change that arrives with this block.
    freqRamp.setTargetValue (p[param::freq]);
    focusRamp.setTargetValue (p[param::resonance]);
    mixRamp.setTargetValue (p[param::mix] / 100.0f);
    outputRamp.setTargetValue (outputGain (p[param::output]));

    lfo.setSettings (lfoSettingsFrom (p));
    lfo.follow (position);
    followTransport (position);

    const auto newOversamplingIndex = oversamplerInUse (p);
    // The new oversampler has its own latency, so the samples the delays hold, timed for the old
    // one, are dropped.
    if (newOversamplingIndex != oversamplingIndex)
    {
        oversamplingIndex = newOversamplingIndex;
        dryDelay.reset();
        stashDelay.reset();
    }
    dryDelay.setDelay (juce::jmax (oversamplerLatency(), 1.0f));
    stashDelay.setDelay (juce::jmax (oversamplerLatency(), 1.0f));

    // The input is shown and measured now because the runs below overwrite the buffer.
    inputAnalyser.push (buffer.getArrayOfReadPointers(), c, n);
    const auto inputRms = blockRms (buffer, c, n);

    // Settings that hold for the whole block, whatever runs it is cut into.
    pitchShifter.setControls (p[param::pitch], p[param::pitchBlend], p.choice (param::pitchMode));
    scatterEq.update (p[param::scatterOn], p[param::scatterAmt], p[param::scatterSeed]);
    stereoStage.setWidth (juce::jlimit (0.0f, 2.0f, p[param::width] / 100.0f));
    stereoStage.setBassMono (p[param::bassMono]);

    const auto cellByCell = settingsMoveWithinBlock (p);
    // The display shows the zovaz, boost and pan the block starts with, and where the boost
    // frequency ends.
    std::optional<RunOutcome> firstRun;
    RunOutcome lastRun;
    auto deepestGainReductionDb = 0.0f;
    // While settings move, runs end on cell boundaries that carry on from block to block. If a
    // cell were 32 samples and 20 had already passed, the first run would take 12 and the next
    // ones 32 each; a cell cut short by the end of the block is finished in the next block. With
    // nothing moving, runs are as long as the capacity allows.
    for (int start = 0; start < n;)
    {
        const auto length = juce::jmin (n - start, cellByCell ? kCellSamples - samplesIntoCell : runCapacity);
        juce::AudioBuffer<float> run (buffer.getArrayOfWritePointers(), c, start, length);
        lastRun = processRun (run, c, p);
        if (! firstRun.has_value())
            firstRun = lastRun;
        // Gain reduction is in dB at or below zero, so the minimum over the runs is the deepest.
        deepestGainReductionDb = juce::jmin (deepestGainReductionDb, zovazCompressor.getGainReductionDb());

        samplesIntoCell = (samplesIntoCell + length) % kCellSamples;
        start += length;
    }

    outputAnalyser.push (buffer.getArrayOfReadPointers(), c, n);
    // The loop has run at least once, as n is at least 1, so firstRun holds a value here.
    publish ({ firstRun->zovazAmount, lastRun.freqHz, firstRun->boostDb, firstRun->lfoPan },
             deepestGainReductionDb, inputRms, blockRms (buffer, c, n));
}

// Lists what processRun() takes only at a run's ends, or once per run, and so needs short runs to
// follow closely. The mix, output and bypass ramps are left out because they step on every sample
// anyway. Right after a reset zovazReached is empty, and zovaz then counts as settled.
bool SignalChain::settingsMoveWithinBlock (const BlockParameters& p) const noexcept
{
    const auto lfoModulates = p.isOn (param::lfoFreqOn) || p.isOn (param::lfoVolOn) || p.isOn (param::lfoPanOn)
                           || p.isOn (param::lfoZovazOn);
    const auto zovazGliding = zovazReached.value_or (zovazAmountOf (p)) != zovazAmountOf (p);
    return lfoModulates || zovazGliding || saturator.isGliding() || freqRamp.isSmoothing() || focusRamp.isSmoothing();
}

void SignalChain::followTransport (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position) noexcept
{
    if (! position.hasValue())
    {
        previousPpq = -1.0;
        return;
    }

    if (const auto ppq = position->getPpqPosition())
    {
        // Only a step backwards counts as a jump: looping from beat 8 to beat 4 resets the pitch
        // shifter, moving from 4 to 4.02 does not. The small tolerance absorbs rounding in the
        // host's position, and a negative previous position skips the test.
        if (previousPpq >= 0.0 && *ppq < previousPpq - 1e-9)
            pitchShifter.resetOnTransportJump();
        previousPpq = *ppq;
    }
}

// The block and the run share the same memory, so each stage overwrites what the one before left.
// The length n must not exceed runCapacity, the size of the dry and stash buffers. The order of
// stages matters: what sits between encoding and decoding acts on the driven half alone.
SignalChain::RunOutcome SignalChain::processRun (juce::AudioBuffer<float>& run, int c,
                                                 const BlockParameters& p) noexcept
{
    const int n = run.getNumSamples();

    // The LFO moves once per run, before its values are read, so the start and end values below
    // span exactly these n samples.
    lfo.advance (n);
    const auto lfoStart = lfo.getValueStart();
    const auto lfoEnd = lfo.getValueEnd();

    const auto zovaz = zovazGlide (p, lfoStart, lfoEnd);
    const auto snap = juce::jlimit (0.0f, 1.0f, p[param::snap] / 100.0f);

    // Copied before any stage writes to the run; the mix, auto gain, delta and bypass all need the
    // untouched input.
    for (int ch = 0; ch < c; ++ch)
        dryBuffer.copyFrom (ch, 0, run, ch, 0, n);

    juce::dsp::AudioBlock<float> block (run.getArrayOfWritePointers(), (size_t) c, (size_t) n);

    pitchShifter.process (block);
    scatterEq.process (block);

    const auto placement = p.choice (param::drivePlace);
    // Mid/side needs exactly two channels. The result is remembered so that decoding happens only
    // when encoding did.
    const auto encoded = c == 2 && encodeDrivePlacement (run, placement, n);

    // Read before skip() moves the ramp on by the run's length; the pair gives the filter both
    // ends of the sweep.
    auto freqStart = freqRamp.getCurrentValue();
    auto freqEnd = freqRamp.skip (n);
    if (p.isOn (param::lfoFreqOn))
    {
        const auto depth = p[param::lfoFreqDepth] / 100.0f;
        freqStart *= ModulationLfo::frequencyFactor (lfoStart, depth);
        freqEnd *= ModulationLfo::frequencyFactor (lfoEnd, depth);
    }
    // One value serves the whole run. Taking it uses one step of the ramp and the skip uses the
    // other n - 1, which keeps the ramp in time with the samples.
    const auto q = focusRamp.getNextValue();
    focusRamp.skip (n - 1);
    // The exponent below 1 lifts the boost early: an amount of 0.5 gives 18 * 0.5^0.8, about 10.3
    // dB rather than 9, while 0 and 1 still give 0 and 18 dB.
    const auto boostDbFor = [] (float amount) { return kMaxBoostDb * std::pow (amount, kBoostExponent); };
    const Glide boostDb (boostDbFor (zovaz.start), boostDbFor (zovaz.end));
    boostFilter.process (block, freqStart, freqEnd, q, boostDb);

    saturator.setZovaz (zovaz.end);
    runOversampledSaturator (block);

    lowCut.process (block, p[param::lowcutFreq]);

    zovazCompressor.setZovazAndSnap (zovaz, snap);
    zovazCompressor.process (block);

    if (encoded)
        decodeDrivePlacement (run, placement, n);

    // Auto gain compares the wet path with the dry signal it came from, in line with it: from a
    // reset its first aims would otherwise weigh input the wet path has not yet delivered.
    delayDryPath (c, n);
    autoGain.process (juce::dsp::AudioBlock<const float> (dryBuffer).getSubsetChannelBlock (0, (size_t) c)
                                                                 .getSubBlock (0, (size_t) n),
                      block, p.isOn (param::autoGain));

    if (p.isOn (param::lfoVolOn))
    {
        const auto depth = p[param::lfoVolDepth] / 100.0f;
        ModulationLfo::applyVolume (block, ModulationLfo::volumeGain (lfoStart, depth),
                                    ModulationLfo::volumeGain (lfoEnd, depth));
    }

    float lfoPan = 0.0f;
    // Panning needs a second channel; otherwise the display gets 0.
    if (p.isOn (param::lfoPanOn) && c >= 2)
    {
        const auto depth = p[param::lfoPanDepth] / 100.0f;
        lfoPan = ModulationLfo::panPosition (lfoStart, depth);
        ModulationLfo::applyPan (block, lfoPan, ModulationLfo::panPosition (lfoEnd, depth));
    }

    mixDryAndWet (run, c, n);

    stereoStage.process (block);

    if (p.isOn (param::delta))
        subtractDry (run, c, n);

    // The clipper comes before the bypass fade, so the dry signal reaches the output unclipped
    // when bypassed.
    applySafetyClipper (block);
    fadeTowardsBypass (run, c, n);

    return { zovaz.start, freqEnd, boostDb.start, lfoPan };
}

// Gives the zovaz amount at both ends of a run. If the last run ended at 0.3 and the control now
// says 0.8, this run goes from 0.3 to 0.8 and the next stays at 0.8. As settingsMoveWithinBlock()
// sees the same difference beforehand, the move is done within one cell at most.
Glide SignalChain::zovazGlide (const BlockParameters& p, float lfoStart, float lfoEnd) noexcept
{
    const auto setting = juce::jlimit (0.0f, 1.0f, p[param::zovaz] / 100.0f);
    const auto depth = p[param::lfoZovazDepth] / 100.0f;
    const auto modulated = [&] (float lfoValue)
    {
        return p.isOn (param::lfoZovazOn) ? ModulationLfo::modulateZovaz (setting, lfoValue, depth) : setting;
    };

    // A run sets out from wherever the last one arrived, so a control, a depth or an LFO that
    // jumped between runs glides instead; only the first run after a reset starts afresh.
    const Glide glide (zovazReached.value_or (modulated (lfoStart)), modulated (lfoEnd));
    zovazReached = glide.end;
    return glide;
}

// Replaces dryBuffer's contents with their delayed version. It must run exactly once per run,
// after the dry copy and before the first stage that compares or blends it with the wet path; a
// second call would delay the signal twice.
void SignalChain::delayDryPath (int numChannels, int numSamples) noexcept
{
    dryDelay.process (dryBuffer.getArrayOfWritePointers(), numChannels, numSamples);
}

void SignalChain::runOversampledSaturator (juce::dsp::AudioBlock<float> block) noexcept
{
    if (! oversamplersReady)
        return;

    auto& oversampler = *oversamplers[(size_t) oversamplingIndex];
    // The upsampled block lives inside the oversampler. The saturator shapes it in place, and
    // processSamplesDown() reads it from there, so the three calls must use the same oversampler
    // in this order.
    auto upsampled = oversampler.processSamplesUp (block);
    saturator.process (upsampled);
    oversampler.processSamplesDown (block);
}

// Puts the driven half in both channels and the other half in the stash. With left 0.8 and right
// 0.2, mid is 0.5 and side 0.3: mid placement sends 0.5 through both channels and stashes 0.3.
// Returns false, with the audio untouched, for a placement that is neither mid nor side.
bool SignalChain::encodeDrivePlacement (juce::AudioBuffer<float>& buffer, int placement, int numSamples) noexcept
{
    // What the delay holds belongs to the placement it was stashed for.
    if (placement != stashedPlacement)
        stashDelay.reset();
    stashedPlacement = placement;

    if (placement != midPlacement && placement != sidePlacement)
        return false;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    auto* stash = stashBuffer.getWritePointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto mid = 0.5f * (left[i] + right[i]);
        const auto side = 0.5f * (left[i] - right[i]);
        const auto driven = placement == midPlacement ? mid : side;
        stash[i] = placement == midPlacement ? side : mid;
        left[i] = driven;
        right[i] = driven;
    }

    // The driven half is about to pick up the oversampler's latency, so the stash is delayed by as
    // much; otherwise the two would not line up when decoded.
    stashDelay.process (&stash, 1, numSamples);
    return true;
}

void SignalChain::decodeDrivePlacement (juce::AudioBuffer<float>& buffer, int placement, int numSamples) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const auto* stash = stashBuffer.getReadPointer (0);

    for (int i = 0; i < numSamples; ++i)
    {
        // Averages the two channels, which leaves the value unchanged when they are still equal.
        // In the mid example above, 0.5 + 0.3 and 0.5 - 0.3 bring back 0.8 and 0.2.
        const auto driven = 0.5f * (left[i] + right[i]);
        const auto other = stash[i];

        if (placement == midPlacement)
        {
            left[i] = driven + other;
            right[i] = driven - other;
        }
        else
        {
            left[i] = other + driven;
            right[i] = other - driven;
        }
    }
}

void SignalChain::mixDryAndWet (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    auto* const* wet = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();
    const auto mix = [] (float dryAmount, float wetAmount, float gain, float drySample, float wetSample)
    {
        return gain * (dryAmount * drySample + wetAmount * wetSample);
    };

    // Settled ramps give every sample the same amounts: each channel is then one vector loop.
    if (! mixRamp.isSmoothing() && ! outputRamp.isSmoothing())
    {
        const auto wetAmount = mixRamp.getTargetValue();
        const auto gain = outputRamp.getTargetValue();
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                wet[ch][i] = mix (1.0f - wetAmount, wetAmount, gain, dry[ch][i], wet[ch][i]);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Both ramps step once per sample, outside the channel loop: stepping them per channel
        // would double their speed in stereo and give left and right different gains.
        const auto wetAmount = mixRamp.getNextValue();
        const auto gain = outputRamp.getNextValue();

        for (int ch = 0; ch < numChannels; ++ch)
            wet[ch][i] = mix (1.0f - wetAmount, wetAmount, gain, dry[ch][i], wet[ch][i]);
    }
}

// Takes the delayed dry signal away from the finished output, leaving what the chain changed. The
// dry part goes in at unity, whatever the mix and output gain are.
void SignalChain::subtractDry (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::subtract (buffer.getWritePointer (ch), dryBuffer.getReadPointer (ch), numSamples);
}

// A target of 0 leaves the processed signal, and a settled target above 0 replaces it with the dry
// one. The stages before this keep running while bypassed, so their state is up to date when the
// fade returns. At 48 kHz the 10 ms fade takes 480 samples.
void SignalChain::fadeTowardsBypass (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    if (! bypassRamp.isSmoothing())
    {
        if (bypassRamp.getTargetValue() > 0.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                buffer.copyFrom (ch, 0, dryBuffer, ch, 0, numSamples);
        return;
    }

    // Both ends carry the same latency, so a linear fade between them cannot comb.
    auto* const* out = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();
    for (int i = 0; i < numSamples; ++i)
    {
        const auto bypassed = bypassRamp.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
            out[ch][i] = (1.0f - bypassed) * out[ch][i] + bypassed * dry[ch][i];
    }
}

// The zovaz amount, boost and pan in lastRun come from the block's first run and the frequency
// from its last, as process() assembles them. Relaxed stores make each value whole by itself but
// do not tie them together: a reader may see some from this block and some from the one before.
void SignalChain::publish (const RunOutcome& lastRun, float gainReductionDb, float inputRms, float outputRms) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    visualState.zovazAmount.store (lastRun.zovazAmount, relaxed);
    visualState.freqHz.store (lastRun.freqHz, relaxed);
    visualState.boostDb.store (lastRun.boostDb, relaxed);
    visualState.gainReductionDb.store (gainReductionDb, relaxed);
    visualState.inputRms.store (inputRms, relaxed);
    visualState.outputRms.store (outputRms, relaxed);
    visualState.lfoPhase.store (lfo.getPhaseEnd(), relaxed);
    visualState.lfoPan.store (lastRun.lfoPan, relaxed);
    visualState.autoGainDb.store (juce::Decibels::gainToDecibels (autoGain.currentGain(), -100.0f), relaxed);
    visualState.correlation.store (stereoStage.getCorrelation(), relaxed);
    visualState.hasSignal.store (stereoStage.hasSignal(), relaxed);
}

} // namespace cindral
