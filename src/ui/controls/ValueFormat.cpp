#include "ui/controls/ValueFormat.h"

#include "shared/ParameterTable.h"
#include "shared/ValueText.h"

namespace cindral::ui
{

juce::String formatParameterValue (int parameterIndex, const juce::RangedAudioParameter& parameter)
{
    if (! juce::isPositiveAndBelow (parameterIndex, kNumParameters))
        return {};

    // A choice reads its item even when the framework's value sits between two of them.
    const auto& range = parameter.getNormalisableRange();
    const auto plain = range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue()));
    const auto isChoice = kParamSpecs[(size_t) parameterIndex].kind == ParamKind::Choice;
    return parameterValueText (parameterIndex, isChoice ? range.snapToLegalValue (plain) : plain);
}

} // namespace cindral::ui
