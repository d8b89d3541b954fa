#pragma once

#include <juce_dsp/juce_dsp.h>

namespace cindral
{

/** Spectrum of a signal: the audio thread pushes samples into a ring, the message thread pulls
    complete frames and analyses them. */
class SpectrumAnalyser
{
public:
    void prepare (double sampleRate);
    void clear();

    /** Audio thread: stores the mean of the channels. */
    void push (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Message thread: analyses every complete frame waiting; true when any was analysed. */
    bool pull();
};

} // namespace cindral
