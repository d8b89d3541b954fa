#pragma once

#include "plugin/CindralProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <ostream>
#include <string>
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

/** How a processor is prepared: live at a Quality item, or for a bounce (the host's offline
    flag set) with a render choice. */
struct OversamplingCase
{
    static constexpr int kLive = -2;

    int quality;
    int render = kLive;

    bool isOffline() const noexcept { return render != kLive; }

    /** The oversampler the engine runs: the render choice unless it follows the Quality. */
    int choiceInUse() const noexcept
    {
        return isOffline() && render != CindralProcessor::kRenderSameAsQuality ? render : quality;
    }

    friend std::ostream& operator<< (std::ostream& out, const OversamplingCase& c)
    {
        return out << "quality " << c.quality << (c.isOffline() ? ", offline render " + std::to_string (c.render) : ", live");
    }
};

inline void prepareAs (CindralProcessor& processor, const OversamplingCase& c, double sampleRate, int blockSize)
{
    setParameter (processor, "oversample", (float) c.quality);
    processor.setNonRealtime (c.isOffline());
    if (c.isOffline())
        processor.setRenderQuality (c.render);
    processor.prepareToPlay (sampleRate, blockSize);
}

/** The latency of an engine choice (2x, 4x, 8x, 8x linear phase), from the framework's own
    oversampler built the way the engine builds it. */
inline int latencyOfChoice (int choice, int blockSize, int channels = 2)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    const auto linearPhase = choice == CindralProcessor::kRenderLinearPhase8x;
    Oversampling reference ((size_t) channels, linearPhase ? 3 : (size_t) choice + 1,
                            linearPhase ? Oversampling::filterHalfBandFIREquiripple : Oversampling::filterHalfBandPolyphaseIIR,
                            true, true);
    reference.initProcessing ((size_t) blockSize);
    return juce::roundToInt (reference.getLatencyInSamples());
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
