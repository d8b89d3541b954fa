#include "plugin/Parameters.h"

#include <cmath>
#include <limits>

namespace cindral
{

namespace
{
    constexpr ParamSpec floatParam (const char* id, const char* name, float min, float max,
                                    float def, float skew, const char* suffix)
    {
        return { ParamKind::Float, id, name, min, max, def, skew, suffix, 0 };
    }

    constexpr ParamSpec boolParam (const char* id, const char* name, float def)
    {
        return { ParamKind::Bool, id, name, 0.0f, 0.0f, def, 1.0f, "", 0 };
    }

    constexpr ParamSpec choiceParam (const char* id, const char* name, int list, float def)
    {
        return { ParamKind::Choice, id, name, 0.0f, 0.0f, def, 1.0f, "", list };
    }

    constexpr ParamSpec intParam (const char* id, const char* name, float min, float max, float def)
    {
        return { ParamKind::Int, id, name, min, max, def, 1.0f, "", 0 };
    }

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

    bool isAsciiDigit (juce::juce_wchar c)
    {
        return c >= '0' && c <= '9';
    }

    /** An optional sign, digits with at most one decimal point, an optional exponent. */
    bool isDecimalNumber (const juce::String& text)
    {
        auto p = text.getCharPointer();
        const auto skipDigits = [&p]
        {
            int count = 0;
            for (; isAsciiDigit (*p); ++p)
                ++count;
            return count;
        };

        if (*p == '+' || *p == '-')
            ++p;

        auto digits = skipDigits();
        if (*p == '.')
        {
            ++p;
            digits += skipDigits();
        }

        if (digits == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            if (skipDigits() == 0)
                return false;
        }

        return p.isEmpty();
    }
}

const std::array<ParamSpec, kNumParameters> kParamSpecs {{
    floatParam  ("zovaz",         "ZOVAZ",             0.0f,   100.0f,  40.0f,   1.0f,     " %"),
    floatParam  ("pitch",         "Pitch",             -24.0f, 12.0f,   0.0f,    1.70951f, " st"),
    choiceParam ("pitchMode",     "Stretch",           4, 3.0f),
    floatParam  ("pitchBlend",    "Pitch Blend",       0.0f,   100.0f,  100.0f,  1.0f,     " %"),
    floatParam  ("freq",          "Frequency",         80.0f,  12000.0f, 1000.0f, 0.2706f, " Hz"),
    floatParam  ("resonance",     "Focus",             0.5f,   12.0f,   4.0f,    0.5827f,  " Q"),
    floatParam  ("lowcutFreq",    "Low Cut Freq",      0.0f,   400.0f,  0.0f,    0.8f,     " Hz"),
    floatParam  ("snap",          "Snap",              0.0f,   100.0f,  60.0f,   1.0f,     " %"),
    floatParam  ("mix",           "Mix",               0.0f,   100.0f,  100.0f,  1.0f,     " %"),
    boolParam   ("delta",         "Delta",             0.0f),
    choiceParam ("drivePlace",    "Drive",             6, 0.0f),
    boolParam   ("autoGain",      "Auto Gain",         1.0f),
    floatParam  ("output",        "Output",            -24.0f, 24.0f,   0.0f,    1.0f,     " dB"),
    floatParam  ("width",         "Width",             0.0f,   200.0f,  100.0f,  1.0f,     " %"),
    floatParam  ("bassMono",      "Bass Mono",         0.0f,   500.0f,  0.0f,    0.8f,     " Hz"),
    choiceParam ("lfoRate",       "LFO Rate",          1, 5.0f),
    choiceParam ("lfoDiv",        "LFO Division",      2, 0.0f),
    floatParam  ("lfoRateHz",     "LFO Rate",          0.01f,  40.0f,   2.0f,    0.28f,    " Hz"),
    choiceParam ("lfoShape",      "LFO Shape",         3, 0.0f),
    boolParam   ("lfoRetrig",     "Retrigger",         1.0f),
    boolParam   ("lfoFreqOn",     "LFO to Freq",       0.0f),
    floatParam  ("lfoFreqDepth",  "Freq Depth",        0.0f,   100.0f,  50.0f,   1.0f,     " %"),
    boolParam   ("lfoVolOn",      "LFO to Volume",     0.0f),
    floatParam  ("lfoVolDepth",   "Volume Depth",      0.0f,   100.0f,  50.0f,   1.0f,     " %"),
    boolParam   ("lfoPanOn",      "LFO to Pan",        0.0f),
    floatParam  ("lfoPanDepth",   "Pan Depth",         0.0f,   100.0f,  50.0f,   1.0f,     " %"),
    boolParam   ("lfoZovazOn",    "LFO to Zovaz",      0.0f),
    floatParam  ("lfoZovazDepth", "Zovaz Depth",       0.0f,   100.0f,  50.0f,   1.0f,     " %"),
    boolParam   ("scatterOn",     "Scatter",           0.0f),
    floatParam  ("scatterAmt",    "Scatter Amount",    0.0f,   100.0f,  50.0f,   1.0f,     " %"),
    intParam    ("scatterSeed",   "Scatter Seed",      1.0f,   9999.0f, 1.0f),
    floatParam  ("keyLow",        "Key Low",           60.0f,  5000.0f, 100.0f,  0.3f,     " Hz"),
    floatParam  ("keyHigh",       "Key High",          60.0f,  5000.0f, 2000.0f, 0.3f,     " Hz"),
    floatParam  ("keySense",      "Key Sensitivity",   0.0f,   100.0f,  50.0f,   1.0f,     " %"),
    choiceParam ("autoSnap",      "Auto Snap",         7, 0.0f),
    boolParam   ("rollLowCut",    "Randomize Low Cut", 0.0f),
    choiceParam ("oversample",    "Quality",           5, 1.0f),
}};

juce::StringArray getChoiceList (int listNumber)
{
    switch (listNumber)
    {
        case 1: return { "8 Bars", "4 Bars", "2 Bars", "1 Bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
        case 2: return { "Straight", "Triplet", "Dotted", "Free" };
        case 3: return { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "Sample & Hold" };
        case 4: return { "Tight", "Wide", "Tape", "Grit" };
        case 5: return { "2x", "4x", "8x" };
        case 6: return { "Stereo", "Mid", "Side" };
        case 7: return { "Off", "Snap", "Follow" };
        default: return {};
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < kNumParameters; ++i)
        layout.add (createParameter (kParamSpecs[(size_t) i], i));

    return layout;
}

int findParameterIndex (const juce::String& id)
{
    for (int i = 0; i < kNumParameters; ++i)
        if (id == kParamSpecs[(size_t) i].id)
            return i;

    return -1;
}

double storedNumber (const juce::var& storedValue)
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();

    if (storedValue.isString())
    {
        const auto text = storedValue.toString().trim();
        return isDecimalNumber (text) ? text.getDoubleValue() : notANumber;
    }

    return storedValue.isInt() || storedValue.isInt64() || storedValue.isDouble() || storedValue.isBool()
         ? static_cast<double> (storedValue)
         : notANumber;
}

float legalPlainValue (const juce::RangedAudioParameter& parameter, double number)
{
    if (! std::isfinite (number))
        return parameter.convertFrom0to1 (parameter.getDefaultValue());

    const auto& range = parameter.getNormalisableRange();
    const auto clamped = juce::jlimit (static_cast<double> (range.start), static_cast<double> (range.end), number);
    return range.snapToLegalValue (static_cast<float> (clamped));
}

} // namespace cindral
