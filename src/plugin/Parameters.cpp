#include "plugin/Parameters.h"

namespace cindral
{

namespace
{
    bool isAutomatable (int index)
    {
        return index != param::delta && index != param::scatterSeed && index != param::rollLowCut;
    }

    std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParamSpec& entry, int index)
    {
        const juce::ParameterID parameterId { entry.id, 1 };
        const auto automatable = isAutomatable (index);

        switch (entry.kind)
        {
            case ParamKind::Float:
                return std::make_unique<juce::AudioParameterFloat> (
                    parameterId, entry.name,
                    juce::NormalisableRange<float> (entry.min, entry.max, 0.0f, entry.skew, false),
                    entry.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel (entry.suffix).withAutomatable (automatable));

            case ParamKind::Bool:
                return std::make_unique<juce::AudioParameterBool> (
                    parameterId, entry.name, entry.defaultValue >= 0.5f,
                    juce::AudioParameterBoolAttributes().withAutomatable (automatable));

            case ParamKind::Choice:
                return std::make_unique<juce::AudioParameterChoice> (
                    parameterId, entry.name, getChoiceList (entry.choiceList), (int) entry.defaultValue,
                    juce::AudioParameterChoiceAttributes().withAutomatable (automatable));

            case ParamKind::Int:
                return std::make_unique<juce::AudioParameterInt> (
                    parameterId, entry.name, (int) entry.min, (int) entry.max, (int) entry.defaultValue,
                    juce::AudioParameterIntAttributes().withAutomatable (automatable));
        }

        jassertfalse;
        return {};
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < kNumParameters; ++i)
        layout.add (createParameter (kParamSpecs[(size_t) i], i));

    return layout;
}

} // namespace cindral
