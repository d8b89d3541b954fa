#pragma once

#include "plugin/CindralProcessor.h"

#include <cmath>
#include <cstdlib>

namespace cindral::fuzz
{

/** One processor for the whole run, with JUCE's message manager and a scratch home folder, so
    the targets never read or write the user's real presets. Each input starts from the default
    session, so a finding replays on its own. */
inline CindralProcessor& freshProcessor()
{
    static const bool scratchHome = []
    {
        char folder[] = "/tmp/cindral-fuzz-XXXXXX";
        if (mkdtemp (folder) == nullptr)
            std::abort();
        setenv ("HOME", folder, 1);
        setenv ("XDG_CONFIG_HOME", (juce::String (folder) + "/.config").toRawUTF8(), 1);
        return true;
    }();
    // Never destroyed: at exit, JUCE's own statics may already be gone when ours would go.
    static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
    static auto* processor = new CindralProcessor();
    static const auto defaultSession = []
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        return state;
    }();

    juce::ignoreUnused (scratchHome, juce);
    processor->setStateInformation (defaultSession.getData(), (int) defaultSession.getSize());
    return *processor;
}

/** A finding when any parameter holds a value its range does not allow, NaN included. */
inline void requireLegalParameters (CindralProcessor& processor)
{
    for (auto* parameter : processor.juce::AudioProcessor::getParameters())
    {
        const auto normalised = parameter->getValue();
        if (! (normalised >= 0.0f && normalised <= 1.0f))
            __builtin_trap();
    }

    for (const auto* plain : processor.getParameterCache())
        if (! std::isfinite (plain->load()))
            __builtin_trap();
}

} // namespace cindral::fuzz
