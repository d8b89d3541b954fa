#include "FuzzSupport.h"
#include "plugin/SessionState.h"
#include "ui/editor/EditorScale.h"

#include <cstddef>
#include <cstdint>

/** What the session restores beside the parameters: a scale the editor offers or none, one of
    the two slots, one of the factory programs. */
static void requireLegalSettings (cindral::CindralProcessor& processor)
{
    const auto scale = processor.editorScale;
    const auto scaleIsLegal = scale == 0.0f || (scale >= cindral::ui::kMinimumEditorScale && scale <= cindral::ui::kMaximumEditorScale);
    const auto slotIsLegal = processor.getActiveSlot() == 0 || processor.getActiveSlot() == 1;
    const auto programIsLegal = processor.getStoredProgram() >= 0 && processor.getStoredProgram() < processor.getNumPrograms();
    if (! (scaleIsLegal && slotIsLegal && programIsLegal))
        __builtin_trap();
}

// A host hands back whatever bytes its project file holds.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& shared = cindral::fuzz::sharedProcessor();
    auto& processor = *shared.processor;
    const auto numBytes = cindral::fuzz::sizeAsInt (size);

    // What setStateInformation does, in its two steps, so that the text is read once: most
    // inputs are refused, and a refused one never reaches the processor.
    auto session = cindral::SessionState::readFrom (data, numBytes, processor.getParameters());
    if (! session.has_value())
    {
        shared.forgetUnusedNames();
        return 0;
    }

    processor.restoreSession (std::move (*session));
    cindral::fuzz::requireLegalParameters (processor);
    requireLegalSettings (processor);

    // Whatever was accepted must save, and a saved session must restore to itself.
    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    cindral::fuzz::requireLegalParameters (processor);
    processor.getStateInformation (savedAgain);
    if (saved != savedAgain)
        __builtin_trap();

    shared.restoreDefaultSession();
    shared.forgetUnusedNames();
    return 0;
}
