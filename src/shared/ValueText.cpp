#include "shared/ValueText.h"

#include "shared/ParameterTable.h"
#include "shared/StoredValues.h"

#include <cmath>
#include <cstring>

namespace cindral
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

    /** Signed by what it reads: a value that rounds to zero reads "0.0", never "-0.0" or "+0.0". */
    juce::String signedDecimal (float value)
    {
        const auto digits = juce::String (value, 1);
        if (digits.removeCharacters ("-0.").isEmpty())
            return "0.0";
        return (value > 0.0f ? "+" : "") + digits;
    }

    bool isOffBelowTwentyHertz (int parameterIndex)
    {
        return parameterIndex == param::lowcutFreq || parameterIndex == param::bassMono;
    }

    /** Three figures below 20 Hz (the LFO's free rate), so that 0.01 Hz and 3.37 Hz read as
        they are; whole hertz above, and kilohertz from 1 kHz. */
    juce::String hertzText (float value)
    {
        // Chosen by what the value reads as, so 9.996 Hz reads "10.0 Hz", not "10.00 Hz".
        constexpr float kTwoDecimalsBelowHz = 9.995f, kOneDecimalBelowHz = 19.95f;
        if (value >= kKilohertz)
            return juce::String (value / kKilohertz, 2) + " kHz";
        if (value < kTwoDecimalsBelowHz)
            return juce::String (value, 2) + " Hz";
        if (value < kOneDecimalBelowHz)
            return juce::String (value, 1) + " Hz";
        return wholeNumber (value) + " Hz";
    }

    juce::String numberText (const ParamSpec& entry, float value)
    {
        const juce::String suffix (entry.suffix);

        if (suffix.contains ("Hz"))
            return hertzText (value);

        if (suffix.contains ("dB"))
            return decibelText (value);

        if (suffix.contains ("st"))
            return signedDecimal (value) + " st";

        if (suffix.contains ("Q"))
            return juce::String (value, 1) + " Q";

        if (suffix.contains ("%"))
            return wholeNumber (value) + " %";

        return wholeNumber (value);
    }

    std::optional<float> switchFromText (const juce::String& text)
    {
        if (text == "on" || text == "1" || text == "yes" || text == "true")
            return 1.0f;
        if (text == "off" || text == "0" || text == "no" || text == "false")
            return 0.0f;
        return std::nullopt;
    }

    std::optional<float> choiceFromText (const ParamSpec& entry, const juce::String& text)
    {
        const auto choices = getChoiceList (entry.choiceList);
        const auto index = choices.indexOf (text, true);
        if (index >= 0)
            return (float) index;

        // A host may also hand back the item's number.
        if (const auto number = storedNumber (text); number >= 0.0 && number < choices.size() && number == std::floor (number))
            return (float) number;

        return std::nullopt;
    }

    /** A number with or without its unit; "k" or "kHz" multiplies by a thousand. */
    std::optional<float> numberFromText (juce::String text)
    {
        auto factor = 1.0f;
        for (const auto* unit : { "khz", "hz", "db", "%", "q", "st", "k" })
        {
            if (text.endsWith (unit))
            {
                factor = juce::String (unit).startsWith ("k") ? kKilohertz : 1.0f;
                text = text.dropLastCharacters ((int) std::strlen (unit)).trimEnd();
                break;
            }
        }

        const auto value = (float) (storedNumber (text) * factor);
        return std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
    }
}

juce::String decibelText (float decibels)
{
    return signedDecimal (decibels) + " dB";
}

juce::String parameterValueText (int parameterIndex, float plainValue)
{
    if (! juce::isPositiveAndBelow (parameterIndex, kNumParameters))
        return {};

    const auto& entry = kParamSpecs[(size_t) parameterIndex];

    switch (entry.kind)
    {
        case ParamKind::Choice:
        {
            const auto choices = getChoiceList (entry.choiceList);
            const auto index = juce::roundToInt (plainValue);
            return juce::isPositiveAndBelow (index, choices.size()) ? choices[index] : juce::String();
        }
        case ParamKind::Bool:   return plainValue >= 0.5f ? "ON" : "OFF";
        case ParamKind::Float:
        case ParamKind::Int:
            if (isOffBelowTwentyHertz (parameterIndex) && plainValue < kHighPassOffBelowHz)
                return "OFF";
            return numberText (entry, plainValue);
    }

    return {};
}

std::optional<float> parameterValueFromText (int parameterIndex, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (parameterIndex, kNumParameters))
        return std::nullopt;

    const auto& entry = kParamSpecs[(size_t) parameterIndex];
    const auto typed = text.trim().toLowerCase();

    switch (entry.kind)
    {
        case ParamKind::Bool:   return switchFromText (typed);
        case ParamKind::Choice: return choiceFromText (entry, typed);
        case ParamKind::Float:
        case ParamKind::Int:
            if (isOffBelowTwentyHertz (parameterIndex) && typed == "off")
                return 0.0f;
            return numberFromText (typed);
    }

    return std::nullopt;
}

} // namespace cindral
