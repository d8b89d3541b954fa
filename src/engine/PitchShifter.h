#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Two-tap delay-line pitch shifter with four stretch characters and a blend, before the drive. */
class PitchShifter
{
public:
    void prepare (double sampleRate, int maxBlockSize, int numChannels);
    void reset();
    void resetOnTransportJump();
    void setControls (float pitchSemitones, float blend, int mode);
    void process (juce::dsp::AudioBlock<float> block);
};

} // namespace cindral
