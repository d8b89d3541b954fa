#pragma once

#include "plugin/CindralProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace cindral::test
{

/** Sets a parameter from its plain value, as a host would (normalised, with notification). */
inline void setParameter (juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged != nullptr && ranged->paramID == id)
        {
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
            return;
        }
    }
    ADD_FAILURE() << "no parameter " << id;
}

/** Lets queued asynchronous updates (such as latency reports) reach the processor's listeners. */
inline void runMessageLoop (int milliseconds = 200)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A deterministic test signal: a sum of sines below the safety clipper's knee. */
inline float testSignal (int sample, int channel, double sampleRate)
{
    const auto t = (double) sample / sampleRate;
    return (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t + channel)
                    + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1375.0 * t));
}

/** The audio thread as a host runs it: blocks of the test signal back to back until told to
    stop, counting the blocks and any sample that came out not finite. */
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& p, double rate, int blockSize)
        : processor (p), sampleRate (rate), block (blockSize), thread ([this] { run(); }) {}

    ~AudioThread() { finish(); }

    void finish()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    long long blocks() const noexcept      { return blocksRun; }
    long long badSamples() const noexcept  { return badSamplesSeen; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int offset = 0; ! stop; offset += block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, testSignal (offset + i, ch, sampleRate));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    badSamplesSeen += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
            ++blocksRun;
        }
    }

    juce::AudioProcessor& processor;
    const double sampleRate;
    const int block;
    std::atomic<bool> stop { false };
    std::atomic<long long> blocksRun { 0 }, badSamplesSeen { 0 };
    std::thread thread;
};

} // namespace cindral::test
