#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Five peak bands whose arrangement is drawn from a seed. */
class ScatterEq
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset();

    /** Once per block, with the plain values of scatterOn, scatterAmt and scatterSeed. */
    void update (float scatterOn, float scatterAmount, float scatterSeed);

    /** Filters the block when the amount is above 0.0001; otherwise leaves it alone. */
    void process (juce::dsp::AudioBlock<float> block);
};

} // namespace cindral
