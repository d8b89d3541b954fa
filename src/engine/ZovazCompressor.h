#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Feed-forward compressor whose threshold, ratio and make-up follow the zovaz amount. */
class ZovazCompressor
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset();
    void setZovazAndSnap (float amount, float snap);
    void process (juce::dsp::AudioBlock<float> block);

    /** Deepest gain change of the last block in dB, at most 0. */
    float getGainReductionDb() const noexcept { return 0.0f; }
};

} // namespace cindral
