#pragma once

#include "presets/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace cindral
{

/** Every preset operation of one plug-in instance, and the current preset's name, index and
    dirty flag. Message thread only. */
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameters);

    static const std::vector<FactoryPreset>& getFactoryPresets();

    void loadFactoryPreset (int index);

    /** Sets every parameter the tree mentions (children with `id` and `value`) from plain values. */
    void applyState (const juce::ValueTree& state);

    void setCurrentPreset (int index, const juce::String& name);
    void setPresetInfo (int index, const juce::String& name, bool dirty);

    const juce::String& getCurrentName() const noexcept { return currentName; }
    int getCurrentIndex() const noexcept                { return currentIndex; }
    bool isDirty() const noexcept                       { return dirty; }

    std::function<void()> onChange;

private:
    void setParameterFromPlainValue (const char* id, float plainValue);
    void notifyChange();

    juce::AudioProcessorValueTreeState& tree;
    juce::String currentName;
    int currentIndex = 0;
    bool dirty = false;
};

} // namespace cindral
