#pragma once

#include "plugin/CindralProcessor.h"
#include "plugin/Parameters.h"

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

/** A finding when any parameter's value is not finite or lies outside its range, whether read
    as the host sees it (normalised) or as the engine does (plain). */
inline void requireLegalParameters (CindralProcessor& processor)
{
    const auto& cache = processor.getParameterCache();

    for (size_t i = 0; i < kParamSpecs.size(); ++i)
    {
        const auto* parameter = processor.getParameters().getParameter (kParamSpecs[i].id);
        if (parameter == nullptr)
            __builtin_trap();

        const auto& range = parameter->getNormalisableRange();
        const auto normalised = parameter->getValue();
        const auto plain = cache[i]->load();

        if (! (normalised >= 0.0f && normalised <= 1.0f && std::isfinite (plain)
               && plain >= range.start && plain <= range.end))
            __builtin_trap();
    }
}

} // namespace cindral::fuzz
