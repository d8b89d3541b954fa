#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Width with bass mono on the mixed signal, and the correlation meter. */
class StereoStage
{
public:
    void prepare (double sampleRate);
    void reset();
    void setWidth (float width);
    void setBassMono (float cornerHz);
    void process (juce::dsp::AudioBlock<float> block);

    float getCorrelation() const noexcept { return 1.0f; }
    bool hasSignal() const noexcept { return false; }
};

} // namespace cindral
