#pragma once

#include "engine/Glide.h"
#include "engine/StereoSection.h"

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Feed-forward compressor whose threshold, ratio and make-up follow the zovaz amount.

    The detector listens through a 120 Hz high-pass, so a low end that the boost and the
    drive pile up does not pump the whole signal; the audio path itself is not filtered.
    Gain changes are smoothed in dB with an attack and a release that `snap` shortens. A
    moving zovaz amount moves threshold, ratio and make-up sample by sample through the block.
    The detector hears one channel or the louder of two. */
class ZovazCompressor
{
public:
    void prepare (double sampleRate);
    void reset();
    void setZovazAndSnap (Glide amount, float snap);
    void process (juce::dsp::AudioBlock<float> block);

    /** Deepest gain change of the last block in dB, at most 0. */
    float getGainReductionDb() const noexcept { return deepestChangeDb; }

private:
    static constexpr size_t kChunkSamples = 64;

    /** The detector's level per sample of the chunk: the larger of its scaled RMS and its peak,
        the largest magnitude over the channels. The detector filter and the RMS each wait on
        their own previous value; in one loop the processor overlaps the two waits. */
    void detectLevels (const juce::dsp::AudioBlock<float>& chunk, float* levels) noexcept;
    /** Target changes in, smoothed changes out; returns the deepest one. */
    float smoothChanges (float* targetsToSmoothed, size_t length) noexcept;
    static float targetChangeDb (float levelDb, float thresholdDb, float slope) noexcept;

    StereoSection detectorFilter;
    double sampleRate = 44100.0;

    float attackCoefficient = 0.0f, releaseCoefficient = 0.0f, rmsCoefficient = 0.0f;
    // slope = 1 / ratio - 1: the change in dB per dB over the threshold.
    Glide thresholdDb = 0.0f, slope = -0.5f, makeUpDb = 0.0f;

    float meanSquare = 0.0f, smoothedChangeDb = 0.0f, deepestChangeDb = 0.0f;
};

} // namespace cindral
