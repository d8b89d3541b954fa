#include "presets/PresetManager.h"

#include "presets/Randomizer.h"
#include "shared/ParameterTable.h"
#include "shared/StoredValues.h"
#include "shared/UntrustedText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cindral
{

namespace
{
    constexpr const char* kPresetExtension = ".cindral";

    // A preset has about 40 elements.
    constexpr int kMaxPresetElements = 512;

    // Path separators and the characters some file systems refuse in a file name.
    constexpr const char* kForbiddenNameCharacters = "/\\:*?\"<>|";

    bool isPlainFileName (const juce::String& name)
    {
        return name.isNotEmpty() && name != "." && name != ".."
            && ! name.containsAnyOf (kForbiddenNameCharacters);
    }

    /** The file a preset name stands for, or a null file when the name is not a plain file name. */
    juce::File userPresetFile (const juce::String& name)
    {
        if (! isPlainFileName (name))
            return {};

        // Built from the path text: getChildFile would read a leading '~' as another user's home.
        const auto folder = PresetManager::getPresetsFolder();
        const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + name + kPresetExtension);
        return file.getParentDirectory() == folder ? file : juce::File();
    }

    /** A file called just ".cindral" keeps its whole name. */
    juce::String presetNameOf (const juce::File& file)
    {
        const auto fileName = file.getFileName();
        const auto lastDot = fileName.lastIndexOfChar ('.');
        return lastDot > 0 ? fileName.substring (0, lastDot) : fileName;
    }

    // Ranges and chances of the randomizer: narrower than the parameters' own ranges, so every
    // throw stays usable.
    constexpr float kRandomZovazLow = 18.0f,      kRandomZovazHigh = 88.0f;
    constexpr float kRandomFreqLowHz = 120.0f,    kRandomFreqHighHz = 6000.0f;
    constexpr float kRandomResonanceLow = 1.5f,   kRandomResonanceHigh = 9.0f;
    constexpr float kRandomSnapLow = 35.0f,       kRandomSnapHigh = 95.0f;
    constexpr float kRandomMixLow = 70.0f,        kRandomMixHigh = 100.0f;
    constexpr float kLowCutChance = 0.7f;
    constexpr float kRandomLowCutLowHz = 60.0f,   kRandomLowCutHighHz = 320.0f;
    constexpr float kPitchChance = 0.25f;
    constexpr std::array<float, 6> kRandomPitchIntervals { -12.0f, -7.0f, -5.0f, 5.0f, 7.0f, 12.0f };
    constexpr float kRandomBlendLow = 40.0f,      kRandomBlendHigh = 100.0f;
    constexpr int kNumPitchModes = 4;
    constexpr float kRandomWidthLow = 85.0f,      kRandomWidthHigh = 145.0f;
    constexpr float kBassMonoChance = 0.4f;
    constexpr float kRandomBassMonoLowHz = 80.0f, kRandomBassMonoHighHz = 200.0f;
    constexpr float kLfoChance = 0.5f;
    constexpr int kFirstRandomLfoRate = 4;        // "1/2"
    constexpr int kNumRandomLfoRates = 4;         // up to "1/16"
    constexpr int kNumLfoDivisions = 4;
    constexpr int kNumLfoShapes = 6;
    constexpr std::array<int, 4> kLfoDestinationSwitches { param::lfoFreqOn, param::lfoVolOn,
                                                           param::lfoPanOn, param::lfoZovazOn };

    struct DepthRange
    {
        int parameterIndex;
        float low;
        float high;
    };

    constexpr std::array<DepthRange, 4> kRandomLfoDepths { {
        { param::lfoFreqDepth, 30.0f, 90.0f },
        { param::lfoVolDepth, 30.0f, 90.0f },
        { param::lfoPanDepth, 40.0f, 100.0f },
        { param::lfoZovazDepth, 20.0f, 60.0f },
    } };

    constexpr float kOn = 1.0f;
    constexpr float kOff = 0.0f;
    constexpr float kSwitchThreshold = 0.5f;

    float drawBetween (juce::Random& random, float low, float high)
    {
        return juce::jmap (random.nextFloat(), low, high);
    }

    float drawLogBetween (juce::Random& random, float low, float high)
    {
        return std::exp (drawBetween (random, std::log (low), std::log (high)));
    }
}

void setPlainValueNotifyingHost (juce::RangedAudioParameter& parameter, double plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (legalPlainValue (parameter, plainValue)));
}

void reportStoredValuesToHost (juce::AudioProcessorValueTreeState& parameters)
{
    for (const auto& entry : kParamSpecs)
    {
        auto* parameter = parameters.getParameter (entry.id);
        if (parameter == nullptr)
            continue;

        const auto stored = parameter->convertTo0to1 (parameters.getRawParameterValue (entry.id)->load());
        if (parameter->getValue() != stored)
            parameter->setValueNotifyingHost (stored);
    }
}

/** The name, index and mark of a whole-patch change, in the same undo step as its values. */
class PresetManager::PresetInfoChange : public juce::UndoableAction
{
public:
    PresetInfoChange (PresetManager& managerToChange, PresetInfo infoBefore, PresetInfo infoAfter)
        : manager (managerToChange), before (std::move (infoBefore)), after (std::move (infoAfter))
    {
    }

    bool perform() override { return show (after); }
    bool undo() override    { return show (before); }
    int getSizeInUnits() override { return 1; }

private:
    bool show (const PresetInfo& info)
    {
        manager.setPresetInfo (info.index, info.name, info.dirty);
        return true;
    }

    PresetManager& manager;
    PresetInfo before, after;
};

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters)
    : tree (parameters)
{
}

// The tree takes parameter changes into the undo history only when it is flushed, which its own
// timer does a while later; copyState flushes at once. Before the step, that closes the edits
// still pending in their own step; after it, the patch's values land in this one.
void PresetManager::beginPatchChange (const juce::String& stepName)
{
    if (tree.undoManager == nullptr)
        return;

    tree.copyState();
    tree.undoManager->beginNewTransaction (stepName);
}

void PresetManager::finishPatchChange (const PresetInfo& before, const PresetInfo& after)
{
    if (tree.undoManager == nullptr)
        return setPresetInfo (after.index, after.name, after.dirty);

    tree.copyState();
    tree.undoManager->perform (new PresetInfoChange (*this, before, after));
}

const std::vector<FactoryPreset>& PresetManager::getFactoryPresets()
{
    return factoryPresetBank();
}

juce::File PresetManager::getPresetsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
               .getChildFile ("Kelvane Dezizuvediv")
               .getChildFile ("The Cindral")
               .getChildFile ("Presets");
}

bool PresetManager::isAcceptableName (const juce::String& name)
{
    return userPresetFile (name) != juce::File();
}

void PresetManager::setParameterFromPlainValue (const char* id, float plainValue)
{
    if (auto* parameter = tree.getParameter (id))
        setPlainValueNotifyingHost (*parameter, plainValue);
}

void PresetManager::setParameterFromPlainValue (int parameterIndex, float plainValue)
{
    setParameterFromPlainValue (kParamSpecs[(size_t) parameterIndex].id, plainValue);
}

float PresetManager::getPlainValue (int parameterIndex) const
{
    const auto* value = tree.getRawParameterValue (kParamSpecs[(size_t) parameterIndex].id);
    return value != nullptr ? value->load() : 0.0f;
}

void PresetManager::loadFactoryPreset (int index)
{
    const auto& bank = getFactoryPresets();
    if ((size_t) index >= bank.size())
        return;

    const auto before = currentInfo();
    beginPatchChange ("Preset");
    setEveryParameterToItsDefault();

    const auto& preset = bank[(size_t) index];
    for (const auto& value : preset.values)
        setParameterFromPlainValue (value.parameterIndex, value.value);

    finishPatchChange (before, { index, preset.name, false });
}

int PresetManager::getFactoryPresetPlaying() const
{
    const auto& bank = getFactoryPresets();
    if ((size_t) currentIndex >= bank.size() || dirty)
        return -1;

    const auto& preset = bank[(size_t) currentIndex];
    return currentName == preset.name && holdsValuesOf (preset) ? currentIndex : -1;
}

bool PresetManager::holdsValuesOf (const FactoryPreset& preset) const
{
    // A value goes through the parameter's plain value and back on its way in, so equal means
    // within rounding.
    constexpr float kSameValue = 1.0e-6f;

    for (size_t i = 0; i < kParamSpecs.size(); ++i)
    {
        const auto* parameter = tree.getParameter (kParamSpecs[i].id);
        if (parameter == nullptr)
            continue;

        const auto listed = std::find_if (preset.values.begin(), preset.values.end(),
                                          [i] (const auto& value) { return (size_t) value.parameterIndex == i; });
        const auto expected = listed == preset.values.end()
                            ? parameter->getDefaultValue()
                            : parameter->convertTo0to1 (legalPlainValue (*parameter, listed->value));
        if (std::abs (parameter->getValue() - expected) > kSameValue)
            return false;
    }
    return true;
}

void PresetManager::loadDefaults()
{
    const auto before = currentInfo();
    beginPatchChange ("Reset");
    setEveryParameterToItsDefault();
    finishPatchChange (before, { 0, "Init", false });
}

void PresetManager::setEveryParameterToItsDefault()
{
    for (const auto& entry : kParamSpecs)
        if (auto* parameter = tree.getParameter (entry.id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
}

void PresetManager::refreshUserPresets()
{
    userPresetNames.clear();

    const auto wildcard = juce::String ("*") + kPresetExtension;
    for (const auto& file : getPresetsFolder().findChildFiles (juce::File::findFiles, false, wildcard))
        userPresetNames.add (presetNameOf (file));

    userPresetNames.sortNatural();
}

bool PresetManager::loadUserPreset (juce::String name)
{
    const auto file = userPresetFile (name);
    if (! file.existsAsFile())
        return false;

    // Parsed from the text rather than the file: given the file, the parser would follow a
    // document type declaration to any other file and read it whole.
    const auto text = file.loadFileAsString();
    if (! isReadableXml (text.toRawUTF8(), storedBytes (text), kMaxPresetElements))
        return false;

    const auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return false;

    const auto before = currentInfo();
    beginPatchChange ("Preset");
    applyState (juce::ValueTree::fromXml (*xml));
    finishPatchChange (before, { indexOfUserPreset (name), name, false });
    return true;
}

bool PresetManager::saveUserPreset (juce::String name)
{
    const auto file = userPresetFile (name);
    if (file == juce::File())
        return false;

    // The folder is made by the first save only: an instance that merely scans (a host's plug-in
    // scan, the build's LV2 metadata step) leaves the user's home as it was.
    const auto xml = tree.copyState().createXml();
    if (xml == nullptr || ! file.getParentDirectory().createDirectory() || ! writeXmlWhole (*xml, file))
        return false;

    refreshUserPresets();
    setPresetInfo (indexOfUserPreset (name), name, false);
    return true;
}

bool PresetManager::deleteUserPreset (juce::String name)
{
    const auto file = userPresetFile (name);
    if (! file.existsAsFile() || ! file.deleteFile())
        return false;

    refreshUserPresets();
    return true;
}

int PresetManager::indexOfUserPreset (const juce::String& name)
{
    if (! userPresetNames.contains (name))
        refreshUserPresets();

    // A name the folder does not list (stored differently by the file system) keeps the index
    // rather than pointing at an unrelated preset.
    const auto position = userPresetNames.indexOf (name);
    return position < 0 ? currentIndex : (int) getFactoryPresets().size() + position;
}

int PresetManager::getNumPresets() const noexcept
{
    return (int) getFactoryPresets().size() + userPresetNames.size();
}

bool PresetManager::loadPreset (int index)
{
    const auto numFactoryPresets = (int) getFactoryPresets().size();

    if (index < numFactoryPresets)
    {
        loadFactoryPreset (index);
        return true;
    }

    return loadUserPreset (userPresetNames[index - numFactoryPresets]);
}

void PresetManager::loadNextPreset()
{
    stepPreset (1);
}

void PresetManager::loadPreviousPreset()
{
    stepPreset (-1);
}

bool PresetManager::isUserPreset() const noexcept
{
    const auto numFactoryPresets = (int) getFactoryPresets().size();
    return currentIndex >= numFactoryPresets && userPresetNames[currentIndex - numFactoryPresets] == currentName;
}

int PresetManager::userPresetsSortingBefore (const juce::String& name) const
{
    int count = 0;
    for (const auto& listed : userPresetNames)
        count += listed.compareNatural (name) < 0 ? 1 : 0;
    return count;
}

void PresetManager::stepPreset (int direction)
{
    // Files may have come or gone outside the plug-in since the last scan. A user preset's
    // place is found again by its name in the new list; if it is gone, the preset that now
    // sorts after it is the next one.
    const auto numFactoryPresets = (int) getFactoryPresets().size();
    const auto listedName = currentIndex >= numFactoryPresets ? userPresetNames[currentIndex - numFactoryPresets]
                                                              : juce::String();
    refreshUserPresets();

    auto index = currentIndex;
    if (listedName.isNotEmpty())
    {
        const auto stillListed = userPresetNames.contains (listedName);
        index = numFactoryPresets + userPresetsSortingBefore (listedName) - (direction > 0 && ! stillListed ? 1 : 0);
    }

    const auto total = getNumPresets();
    for (int tries = 0; tries < total; ++tries)
    {
        // An index read from a session may be anything: taken into the list first.
        index = (index % total + direction + total) % total;
        if (loadPreset (index))
            return;
    }
}

void PresetManager::randomize()
{
    randomize (threadRandom());
}

// The order of the draws is part of the behaviour: one seed always throws the same patch.
void PresetManager::randomize (juce::Random& random)
{
    const auto before = currentInfo();
    beginPatchChange ("Randomize");

    setParameterFromPlainValue (param::zovaz, drawBetween (random, kRandomZovazLow, kRandomZovazHigh));
    setParameterFromPlainValue (param::freq, drawLogBetween (random, kRandomFreqLowHz, kRandomFreqHighHz));
    setParameterFromPlainValue (param::resonance, drawBetween (random, kRandomResonanceLow, kRandomResonanceHigh));
    setParameterFromPlainValue (param::snap, drawBetween (random, kRandomSnapLow, kRandomSnapHigh));
    setParameterFromPlainValue (param::mix, drawBetween (random, kRandomMixLow, kRandomMixHigh));

    if (getPlainValue (param::rollLowCut) >= kSwitchThreshold)
    {
        const auto lowCutOn = random.nextFloat() < kLowCutChance;
        setParameterFromPlainValue (param::lowcutFreq,
                                    lowCutOn ? drawBetween (random, kRandomLowCutLowHz, kRandomLowCutHighHz) : 0.0f);
    }

    setParameterFromPlainValue (param::autoGain, kOn);
    setParameterFromPlainValue (param::output, 0.0f);

    if (random.nextFloat() < kPitchChance)
    {
        setParameterFromPlainValue (param::pitch, kRandomPitchIntervals[(size_t) random.nextInt ((int) kRandomPitchIntervals.size())]);
        setParameterFromPlainValue (param::pitchBlend, drawBetween (random, kRandomBlendLow, kRandomBlendHigh));
        setParameterFromPlainValue (param::pitchMode, (float) random.nextInt (kNumPitchModes));
    }
    else
    {
        setParameterFromPlainValue (param::pitch, 0.0f);
    }

    setParameterFromPlainValue (param::width, drawBetween (random, kRandomWidthLow, kRandomWidthHigh));

    const auto bassMonoOn = random.nextFloat() < kBassMonoChance;
    setParameterFromPlainValue (param::bassMono,
                                bassMonoOn ? drawBetween (random, kRandomBassMonoLowHz, kRandomBassMonoHighHz) : 0.0f);

    const auto lfoUsed = random.nextFloat() < kLfoChance;
    setParameterFromPlainValue (param::lfoRate, (float) (kFirstRandomLfoRate + random.nextInt (kNumRandomLfoRates)));
    setParameterFromPlainValue (param::lfoDiv, (float) random.nextInt (kNumLfoDivisions));
    setParameterFromPlainValue (param::lfoShape, (float) random.nextInt (kNumLfoShapes));

    const auto target = random.nextInt ((int) kLfoDestinationSwitches.size());
    for (size_t i = 0; i < kLfoDestinationSwitches.size(); ++i)
        setParameterFromPlainValue (kLfoDestinationSwitches[i], lfoUsed && (int) i == target ? kOn : kOff);

    for (const auto& depth : kRandomLfoDepths)
        setParameterFromPlainValue (depth.parameterIndex, drawBetween (random, depth.low, depth.high));

    reportStoredValuesToHost (tree);
    finishPatchChange (before, { currentIndex, "Random", true });
}

void PresetManager::applyState (const juce::ValueTree& state)
{
    if (! state.isValid())
        return;

    for (const auto& entry : kParamSpecs)
    {
        const auto child = state.getChildWithProperty ("id", juce::String (entry.id));
        auto* parameter = tree.getParameter (entry.id);
        if (child.isValid() && parameter != nullptr)
            setPlainValueNotifyingHost (*parameter, storedNumber (child.getProperty ("value", 0.0)));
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
