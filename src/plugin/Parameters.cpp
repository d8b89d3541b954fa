/*
 * Turns each row of the parameter table into a JUCE parameter of the matching kind and gathers
 * them into one layout. The row's index travels with it: it decides whether hosts may automate the
 * parameter and is captured by the callbacks that convert between value and text. Rows must
 * therefore stay in step with the param constants.
 */
#include "plugin/Parameters.h"

#include "shared/ValueText.h"

namespace cindral
{

namespace
{
    bool isAutomatable (int index)
    {
        // These three remain ordinary parameters; they are only marked as not automatable.
        return index != param::delta && index != param::scatterSeed && index != param::rollLowCut;
    }

    /** Hosts show the editor's own texts and read back what a user types; text that names no
        value gives the parameter's default rather than whatever number it happens to start with. */
    template <typename Attributes>
    Attributes withValueTexts (Attributes attributes, int index)
    {
        using Value = decltype (std::declval<typename Attributes::ValueFromString>() (juce::String()));
        // Copied here because the callbacks outlive this call. Value is whatever type the
        // attributes parse to, so one template serves all four kinds.
        const auto fallback = kParamSpecs[(size_t) index].defaultValue;
        return attributes
            .withStringFromValueFunction ([index] (Value value, int maximumLength)
                                          {
                                              const auto text = parameterValueText (index, (float) value);
                                              // A limit of zero or less means the whole text.
                                              return maximumLength > 0 ? text.substring (0, maximumLength) : text;
                                          })
            .withValueFromStringFunction ([index, fallback] (const juce::String& text)
                                          { return (Value) parameterValueFromText (index, text).value_or (fallback); });
    }

    std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParamSpec& entry, int index)
    {
        const juce::ParameterID parameterId { entry.id, 1 };
        const auto automatable = isAutomatable (index);

        switch (entry.kind)
        {
            case ParamKind::Float:
                // Interval 0 means no snapping to steps. The skew is an exponent on the position
                // in the range: with 0.5, a value a quarter of the way up sits at 0.25^0.5 = 0.5
                // on the host's scale.
                return std::make_unique<juce::AudioParameterFloat> (
                    parameterId, entry.name,
                    juce::NormalisableRange<float> (entry.min, entry.max, 0.0f, entry.skew, false),
                    entry.defaultValue,
                    withValueTexts (juce::AudioParameterFloatAttributes().withAutomatable (automatable), index));

            case ParamKind::Bool:
                return std::make_unique<juce::AudioParameterBool> (
                    parameterId, entry.name, entry.defaultValue >= 0.5f,
                    withValueTexts (juce::AudioParameterBoolAttributes().withAutomatable (automatable), index));

            case ParamKind::Choice:
                // The table holds every default as a number; for a choice it is the index into its
                // list.
                return std::make_unique<juce::AudioParameterChoice> (
                    parameterId, entry.name, getChoiceList (entry.choiceList), (int) entry.defaultValue,
                    withValueTexts (juce::AudioParameterChoiceAttributes().withAutomatable (automatable), index));

            case ParamKind::Int:
                return std::make_unique<juce::AudioParameterInt> (
                    parameterId, entry.name, (int) entry.min, (int) entry.max, (int) entry.defaultValue,
                    withValueTexts (juce::AudioParameterIntAttributes().withAutomatable (automatable), index));
        }

        // Reached only by a kind without a case. The switch has no default label, so the compiler
        // can warn when one is added.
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
