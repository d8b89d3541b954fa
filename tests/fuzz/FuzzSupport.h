#pragma once

#include "plugin/CindralProcessor.h"
#include "plugin/Parameters.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace cindral::fuzz
{

/** A scratch home folder, so the targets never read or write the user's real files. */
inline void useScratchHome()
{
    static const bool done = []
    {
        char folder[] = "/tmp/cindral-fuzz-XXXXXX";
        if (mkdtemp (folder) == nullptr)
            std::abort();
        setenv ("HOME", folder, 1);
        setenv ("XDG_CONFIG_HOME", (juce::String (folder) + "/.config").toRawUTF8(), 1);
        return true;
    }();
    juce::ignoreUnused (done);
}

/** The input's size as the readers take it. */
inline int sizeAsInt (std::size_t size)
{
    return (int) juce::jmin (size, (std::size_t) std::numeric_limits<int>::max());
}

/** What does not depend on the input lives for the whole run: JUCE's message manager, one
    processor with its parameter tree, and the default session it started with. An input may
    change only the processor's state; each target puts back what its input could have
    changed, so every input starts from the default session and a finding replays on its own. */
struct SharedProcessor
{
    SharedProcessor()
    {
        // The session as restored once: a fresh processor's values have not yet been through
        // the text of a saved session, and saving what a session restored gives that session.
        processor->getStateInformation (defaultSession);
        readDefaultSession();
        restoreDefaultSession();
        processor->getStateInformation (defaultSession);
        readDefaultSession();
        restoreDefaultSession();
    }

    /** The whole session: parameter tree, scale, mode, active slot, program and both slots,
        and the preset's name. Restored from the session as read once, which spares reading its
        text for every input; the live trees are copies, so that nothing an input does reaches
        the kept session. Afterwards the live tree is a new object, remembered to tell later
        whether an input replaced it. */
    void restoreDefaultSession()
    {
        auto session = defaultState;
        session.parameterTree = session.parameterTree.createCopy();
        for (auto& slot : session.compareSlots)
            slot = slot.createCopy();

        processor->restoreSession (std::move (session));
        processor->getPresetManager().setCurrentPreset (0, "Init");
        defaultTree = processor->getParameters().state;

        defaultValues.clear();
        for (auto* parameter : hostParameters())
            defaultValues.push_back (parameter->getValue());
    }

    /** A preset load changes the parameters' values, the preset's name, index and dirty flag
        and the undo history, nothing else; setting them back is far cheaper than reading a
        session. */
    void restoreDefaultParameters()
    {
        const auto& parameters = hostParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getValue() != defaultValues[(size_t) i])
                parameters[i]->setValueNotifyingHost (defaultValues[(size_t) i]);

        auto& presets = processor->getPresetManager();
        if (presets.getCurrentIndex() != 0 || presets.getCurrentName() != "Init" || presets.isDirty())
            presets.setCurrentPreset (0, "Init");

        // A load is a step of the undo history, which keeps the last thirty or more. Kept beyond
        // its input, each step is memory the input never gave back, so libFuzzer's leak check
        // would scan the whole heap after a good part of the inputs.
        processor->getUndoManager().clearUndoHistory();
    }

    /** True while the processor holds the tree, scalars, parameter values and preset name of
        the default session, as after restoreDefaultSession. The compare slots are not visible
        here; the state-blob target compares a whole saved session wherever an input could
        have reached them. */
    bool looksUntouched() const
    {
        const auto& presets = processor->getPresetManager();
        if (! (processor->getParameters().state == defaultTree && processor->editorScale == defaultScale
               && processor->simpleMode == defaultSimpleMode && processor->getActiveSlot() == 0
               && processor->getStoredProgram() == 0 && presets.getCurrentIndex() == 0
               && presets.getCurrentName() == "Init" && ! presets.isDirty()))
            return false;

        const auto& parameters = hostParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i]->getValue() != defaultValues[(size_t) i])
                return false;

        return true;
    }

    /** Every element and attribute name read becomes a JUCE identifier, kept in one sorted pool
        that JUCE sweeps at most every 30 s; an input's new names, left there, would make every
        later lookup slower and look to the fuzzer like memory the input never gave back. */
    static void forgetUnusedNames()
    {
        juce::StringPool::getGlobalPool().garbageCollect();
    }

    void readDefaultSession()
    {
        auto session = SessionState::readFrom (defaultSession.getData(), (int) defaultSession.getSize(), processor->getParameters());
        if (! session.has_value())
            std::abort();
        defaultState = std::move (*session);
    }

    const juce::Array<juce::AudioProcessorParameter*>& hostParameters() const
    {
        return static_cast<const juce::AudioProcessor&> (*processor).getParameters();
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const std::unique_ptr<CindralProcessor> processor = std::make_unique<CindralProcessor>();
    const float defaultScale = processor->editorScale;
    const bool defaultSimpleMode = processor->simpleMode;
    juce::MemoryBlock defaultSession;
    SessionState defaultState;
    juce::ValueTree defaultTree;
    std::vector<float> defaultValues; // normalised, as the default session restores them
};

/** The one processor of a fuzzing run, in a scratch home folder. Never destroyed: at exit,
    JUCE's own statics may already be gone when it would go. */
inline SharedProcessor& sharedProcessor()
{
    static auto* shared = (useScratchHome(), new SharedProcessor());
    return *shared;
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
