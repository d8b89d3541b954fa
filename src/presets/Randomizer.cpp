/*
 * Gives each thread its own system-seeded random generator and swaps the Scatter seed for a
 * different one. The roll reads the current seed as a whole number, redraws until the candidate
 * differs, then opens an undo transaction and sets the value inside a gesture.
 */
#include "presets/Randomizer.h"

#include "presets/PresetManager.h"
#include "shared/ParameterTable.h"

namespace cindral
{

namespace
{
    constexpr int kHighestScatterSeed = 9999;

    int currentPlainInt (const juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getValue());
        return juce::roundToInt (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
    }
}

juce::Random& threadRandom()
{
    thread_local juce::Random random = []
    {
        juce::Random seeded (1);
        seeded.setSeedRandomly();
        return seeded;
    }();

    return random;
}

void rollScatterSeed (juce::AudioProcessorValueTreeState& parameters, juce::Random& random)
{
    const auto& entry = kParamSpecs[param::scatterSeed];
    auto* parameter = parameters.getParameter (entry.id);
    if (parameter == nullptr)
        return;

    const auto current = currentPlainInt (*parameter);
    auto candidate = current;
    // nextInt (9999) yields 0 to 9998, so the added 1 keeps every draw within the parameter's 1 to
    // 9999. A repeat of the current seed is drawn again.
    while (candidate == current)
        candidate = random.nextInt (kHighestScatterSeed) + 1;

    if (parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction (entry.name);

    parameter->beginChangeGesture();
    setPlainValueNotifyingHost (*parameter, (float) candidate);
    parameter->endChangeGesture();
}

} // namespace cindral
