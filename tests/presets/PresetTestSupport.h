#pragma once

#include "plugin/CindralProcessor.h"
#include "shared/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cindral::test
{

/** Points HOME at a fresh folder for its lifetime, so preset files never reach the user's own
    folders and no test sees another test's presets. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome()
        : previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {})),
          folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("cindral-home", {}, false))
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::String previousHome;
    juce::File folder;
};

/** A processor whose presets live in a temporary home folder. */
class PresetFixture : public ::testing::Test
{
protected:
    ScopedTemporaryHome home;
    CindralProcessor processor;
    PresetManager& presets = processor.getPresetManager();

    juce::RangedAudioParameter& parameter (int index)
    {
        return *processor.getParameters().getParameter (kParamSpecs[(size_t) index].id);
    }

    float plain (int index)
    {
        return processor.getParameterCache()[(size_t) index]->load();
    }

    void setPlain (int index, float value)
    {
        auto& p = parameter (index);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    std::array<float, kNumParameters> allPlainValues()
    {
        std::array<float, kNumParameters> values {};
        for (int i = 0; i < kNumParameters; ++i)
            values[(size_t) i] = plain (i);
        return values;
    }

    float tableDefault (int index) const
    {
        return kParamSpecs[(size_t) index].defaultValue;
    }
};

} // namespace cindral::test
