#pragma once

#include "plugin/CindralProcessor.h"
#include "support/TestSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace cindral::test
{

/** The engine as a host runs it while the editor is open: one editor frame's worth of audio
    at a time, in the host's block size, either the gliding test tones or silence. */
class EditorPlayback
{
public:
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockSize = 512;
    static constexpr int kFramesPerSecond = 30;

    enum class Signal
    {
        GlidingTones,
        Silence
    };

    EditorPlayback (CindralProcessor& processorToPlay, Signal signalToPlay)
        : processor (processorToPlay), signal (signalToPlay), buffer (2, kBlockSize)
    {
        processor.prepareToPlay (kSampleRate, kBlockSize);
    }

    void playOneFrame()
    {
        for (auto remaining = (int) (kSampleRate / kFramesPerSecond); remaining > 0; remaining -= kBlockSize)
        {
            const auto numSamples = juce::jmin (remaining, kBlockSize);
            buffer.clear();
            if (signal == Signal::GlidingTones)
            {
                tones.fill (buffer.getWritePointer (0), numSamples);
                buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
            }

            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numSamples);
            processor.processBlock (block, midi);
        }
    }

private:
    CindralProcessor& processor;
    const Signal signal;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    GlidingTones tones { kSampleRate };
};

} // namespace cindral::test
