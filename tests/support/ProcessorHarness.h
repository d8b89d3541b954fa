#pragma once

#include "plugin/CindralProcessor.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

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

} // namespace cindral::test
