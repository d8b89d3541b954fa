#include "presets/PresetManager.h"

#include "presets/Randomizer.h"
#include "shared/ParameterTable.h"
#include "shared/StoredValues.h"
#include "shared/UntrustedText.h"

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

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameters)
    : tree (parameters)
{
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

    for (const auto& entry : kParamSpecs)
        if (auto* parameter = tree.getParameter (entry.id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

    const auto& preset = bank[(size_t) index];
    for (const auto& value : preset.values)
        setParameterFromPlainValue (value.parameterIndex, value.value);

    setPresetInfo (index, preset.name, false);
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

    applyState (juce::ValueTree::fromXml (*xml));
    setPresetInfo (indexOfUserPreset (name), name, false);
    return true;
}

bool PresetManager::saveUserPreset (juce::String name)
{
    const auto file = userPresetFile (name);
    if (file == juce::File())
        return false;

    // The folder is made by the first save only: an instance that merely scans (a host's plug-in
    // scan, the build's LV2 metadata step) leaves the user's home as it was. writeTo goes
    // through a temporary file that then replaces the target as a whole.
    const auto xml = tree.copyState().createXml();
    if (xml == nullptr || ! file.getParentDirectory().createDirectory() || ! xml->writeTo (file))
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

void PresetManager::loadPreset (int index)
{
    const auto numFactoryPresets = (int) getFactoryPresets().size();

    if (index < numFactoryPresets)
        loadFactoryPreset (index);
    else
        loadUserPreset (userPresetNames[index - numFactoryPresets]);
}

void PresetManager::loadNextPreset()
{
    loadPreset ((currentIndex + 1) % getNumPresets());
}

void PresetManager::loadPreviousPreset()
{
    const auto total = getNumPresets();
    loadPreset ((currentIndex + total - 1) % total);
}

void PresetManager::randomize()
{
    randomize (threadRandom());
}

// The order of the draws is part of the behaviour: one seed always throws the same patch.
void PresetManager::randomize (juce::Random& random)
{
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
    setPresetInfo (currentIndex, "Random", true);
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
