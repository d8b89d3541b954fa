#include "presets/PresetManager.h"

#include "plugin/Parameters.h"

namespace cindral
{

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters)
    : tree (parameters)
{
}

const std::vector<FactoryPreset>& PresetManager::getFactoryPresets()
{
    return factoryPresetBank();
}

void PresetManager::setParameterFromPlainValue (const char* id, float plainValue)
{
    if (auto* parameter = tree.getParameter (id))
    {
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    }
}

void PresetManager::loadFactoryPreset (int index)
{
    const auto& bank = getFactoryPresets();
    if ((size_t) index >= bank.size())
        return;

    for (const auto& spec : kParamSpecs)
        if (auto* parameter = tree.getParameter (spec.id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

    const auto& preset = bank[(size_t) index];
    for (const auto& value : preset.values)
        setParameterFromPlainValue (kParamSpecs[(size_t) value.parameterIndex].id, value.value);

    setPresetInfo (index, preset.name, false);
}

void PresetManager::applyState (const juce::ValueTree& state)
{
    if (! state.isValid())
        return;

    for (const auto& spec : kParamSpecs)
    {
        const auto child = state.getChildWithProperty ("id", juce::String (spec.id));
        if (child.isValid())
            setParameterFromPlainValue (spec.id, (float) child.getProperty ("value", 0.0));
    }
}

void PresetManager::setCurrentPreset (int index, const juce::String& name)
{
    setPresetInfo (index, name, false);
}

void PresetManager::setPresetInfo (int index, const juce::String& name, bool isDirty)
{
    currentIndex = juce::jmax (0, index);
    currentName = name;
    dirty = isDirty;
    notifyChange();
}

void PresetManager::notifyChange()
{
    if (onChange)
        onChange();
}

} // namespace cindral
