#include "ui/controls/ValueFormat.h"

#include "shared/ParameterTable.h"

#include <cmath>

namespace cindral::ui
{

namespace
{
    constexpr float kKilohertz = 1000.0f;

    // std::nearbyint rounds halves to the even neighbour in the default rounding mode, so a
    // value sitting exactly between two readings does not always read high.
    juce::String wholeNumber (float value)
    {
        return juce::String ((int) std::nearbyint (value));
    }

    float clampedNormalised (const juce::RangedAudioParameter& parameter)
    {
        return juce::jlimit (0.0f, 1.0f, parameter.getValue());
    }

    juce::String choiceText (const ParamSpec& entry, const juce::RangedAudioParameter& parameter)
    {
        const auto& range = parameter.getNormalisableRange();
        const auto plain = range.snapToLegalValue (range.convertFrom0to1 (clampedNormalised (parameter)));
        const auto choices = getChoiceList (entry.choiceList);
        const auto index = juce::roundToInt (plain);
        return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
    }

    juce::String numberText (const ParamSpec& entry, float value)
    {
        const juce::String suffix (entry.suffix);

        if (suffix.contains ("Hz"))
            return value >= kKilohertz ? juce::String (value / kKilohertz, 2) + " kHz"
                                       : wholeNumber (value) + " Hz";

        if (suffix.contains ("dB"))
            return juce::String (value, 1) + " dB";

        if (suffix.contains ("Q"))
            return juce::String (value, 1) + " Q";

        if (suffix.contains ("%"))
            return wholeNumber (value) + " %";

        return juce::String (value, 2);
    }
}

juce::String formatParameterValue (int parameterIndex, const juce::RangedAudioParameter& parameter)
{
    if (! juce::isPositiveAndBelow (parameterIndex, kNumParameters))
        return {};

    const auto& entry = kParamSpecs[(size_t) parameterIndex];

    switch (entry.kind)
    {
        case ParamKind::Choice: return choiceText (entry, parameter);
        case ParamKind::Bool:   return parameter.getValue() >= 0.5f ? "ON" : "OFF";
        case ParamKind::Float:
        case ParamKind::Int:    return numberText (entry, parameter.convertFrom0to1 (parameter.getValue()));
    }

    return {};
}

} // namespace cindral::ui
