#pragma once

#include "presets/FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace cindral
{

/** Sets a parameter from a plain value made legal by legalPlainValue, telling the host. */
void setPlainValueNotifyingHost (juce::RangedAudioParameter& parameter, double plainValue);

/** Tells the host the exact normalised value of every parameter whose value it holds differs
    from the stored one. JUCE passes on only changed plain values, and a switch a host left at
    0.79 already counts as on, so without this the host would go on reading 0.79 after a patch
    that sets it on, or leaves it on. */
void reportStoredValuesToHost (juce::AudioProcessorValueTreeState& parameters);

/** Every preset operation of one plug-in instance, and the current preset's name, index and
    dirty flag. Message thread only.

    Loading a preset and randomizing are each one step of the parameters' undo history, and the
    step carries the name, index and mark along with the values: undone, the bar names what
    plays again. */
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameters);

    static const std::vector<FactoryPreset>& getFactoryPresets();

    /** The user preset folder, created if missing. */
    static juce::File getPresetsFolder();

    /** Whether the preset operations below take this as a name: the editor asks before saving. */
    static bool isAcceptableName (const juce::String& name);

    void loadFactoryPreset (int index);

    /** The factory preset the patch is: loaded last by the name and index it has, and holding
        every value that loading it sets. -1 once anything was turned, thrown or replaced. */
    int getFactoryPresetPlaying() const;

    /** Every parameter back to its default, named "Init": one undo step that brings back the
        values and the name it replaced. */
    void loadDefaults();

    /** Rescans the user preset folder; names sort in natural order, ignoring case. */
    void refreshUserPresets();
    const juce::StringArray& getUserPresetNames() const noexcept { return userPresetNames; }

    /** A preset name is a file name, never a path: these refuse names that are empty, "." or "..",
        or hold a path separator or a character file systems reject, so nothing outside the presets
        folder is ever read, written or deleted.
        The name is a copy: a caller may well pass one of getUserPresetNames(), which the rescan
        these may do replaces. */
    bool loadUserPreset (juce::String name);
    bool saveUserPreset (juce::String name);
    bool deleteUserPreset (juce::String name);

    /** The index space: the factory bank first, then the sorted user presets. */
    int getNumPresets() const noexcept;
    bool loadPreset (int index);

    /** Steps through the index space, wrapping around. The user presets are rescanned first,
        and a preset that will not load (its file deleted or spoilt outside the plug-in) is
        stepped over. */
    void loadNextPreset();
    void loadPreviousPreset();

    /** Throws a new patch (named "Random", dirty) from the thread's shared random source. */
    void randomize();
    void randomize (juce::Random& random);

    /** Sets every parameter the tree mentions (children with `id` and `value`) from plain values,
        each made legal first: a value that is no finite number gives the parameter's default. */
    void applyState (const juce::ValueTree& state);

    void setCurrentPreset (int index, const juce::String& name);
    void setPresetInfo (int index, const juce::String& name, bool dirty);

    const juce::String& getCurrentName() const noexcept { return currentName; }
    int getCurrentIndex() const noexcept                { return currentIndex; }
    bool isDirty() const noexcept                       { return dirty; }

    std::function<void()> onChange;

    /** Whether the current preset is one of the user presets (which may share a factory
        preset's name). */
    bool isUserPreset() const noexcept;

private:
    struct PresetInfo
    {
        int index;
        juce::String name;
        bool dirty;
    };

    class PresetInfoChange;

    PresetInfo currentInfo() const { return { currentIndex, currentName, dirty }; }
    void beginPatchChange (const juce::String& stepName);
    void setEveryParameterToItsDefault();
    void finishPatchChange (const PresetInfo& before, const PresetInfo& after);
    void stepPreset (int direction);
    int userPresetsSortingBefore (const juce::String& name) const;
    void setParameterFromPlainValue (const char* id, float plainValue);
    void setParameterFromPlainValue (int parameterIndex, float plainValue);
    float getPlainValue (int parameterIndex) const;
    bool holdsValuesOf (const FactoryPreset& preset) const;
    int indexOfUserPreset (const juce::String& name);
    void notifyChange();

    juce::AudioProcessorValueTreeState& tree;
    juce::StringArray userPresetNames;
    juce::String currentName;
    int currentIndex = 0;
    bool dirty = false;
};

} // namespace cindral
