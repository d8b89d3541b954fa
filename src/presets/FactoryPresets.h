#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace cindral
{

/** A plain value for the parameter at a table index, in the parameter's own unit. */
struct PresetValue
{
    int parameterIndex;
    float value;
};

struct FactoryPreset
{
    juce::String category;
    juce::String name;
    juce::String description;
    std::vector<PresetValue> values;
};

inline constexpr int kNumFactoryPresets = 25;

/** The compiled-in bank, built once on first use; safe from any thread once built. */
const std::vector<FactoryPreset>& factoryPresetBank();

} // namespace cindral
