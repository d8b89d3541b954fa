#include "fuzz/FuzzSupport.h"

#include <gtest/gtest.h>

namespace cindral
{
namespace
{

/** A processor moved away from the default session in every way a session can hold. */
juce::MemoryBlock sessionChangingEverything()
{
    CindralProcessor other;
    for (auto* parameter : static_cast<juce::AudioProcessor&> (other).getParameters())
        parameter->setValueNotifyingHost (std::fmod (parameter->getDefaultValue() + 0.37f, 1.0f));
    other.selectSlot (1);
    other.setCurrentProgram (3);
    other.editorScale = 1.3f;
    other.simpleMode = true;

    juce::MemoryBlock session;
    other.getStateInformation (session);
    return session;
}

juce::MemoryBlock saved (CindralProcessor& processor)
{
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    return session;
}

// The fuzz targets reuse one processor; what they put back after an input must leave nothing
// of it behind, or one input could change what the next one finds.
TEST (FuzzReset, RestoringTheDefaultSessionUndoesEverythingASessionSets)
{
    fuzz::SharedProcessor shared;
    const auto changing = sessionChangingEverything();
    shared.processor->setStateInformation (changing.getData(), (int) changing.getSize());
    ASSERT_FALSE (shared.looksUntouched());

    shared.restoreDefaultSession();

    EXPECT_TRUE (shared.looksUntouched());
    EXPECT_EQ (saved (*shared.processor), shared.defaultSession);
}

TEST (FuzzReset, RestoringTheDefaultParametersUndoesAPresetLoad)
{
    CindralProcessor author;
    author.setCurrentProgram (5);
    ASSERT_TRUE (author.getPresetManager().saveUserPreset ("Fuzz Reset"));

    fuzz::SharedProcessor shared;
    ASSERT_TRUE (shared.processor->getPresetManager().loadUserPreset ("Fuzz Reset"));
    author.getPresetManager().deleteUserPreset ("Fuzz Reset");
    ASSERT_FALSE (shared.looksUntouched());

    shared.restoreDefaultParameters();

    EXPECT_TRUE (shared.looksUntouched());
    EXPECT_EQ (saved (*shared.processor), shared.defaultSession);
}

} // namespace
} // namespace cindral
