/*
 * Defines the parameter table that the preset code walks, plus lookups for choice texts and for
 * ids. Small constexpr helpers fill the same record for each kind of parameter, so a row states
 * just what its kind needs. A row's position is its parameter index, while its id finds the live
 * parameter and its saved value. A choice row holds a list number, which getChoiceList turns into
 * texts.
 */
#include "shared/ParameterTable.h"

namespace cindral
{

namespace
{
    // Read as a JUCE range skew, 0.2706 puts "freq" at mid-travel on 80 + 11920 * 0.5^(1 /
    // 0.2706), about 1000 Hz, which is its default. List number 0 means no choice list.
    constexpr ParamSpec floatParam (const char* id, const char* name, float min, float max,
                                    float def, float skew, const char* suffix)
    {
        return { ParamKind::Float, id, name, min, max, def, skew, suffix, 0 };
    }

    // Both bounds are zero, so they don't describe the switch's range; check the kind before using
    // them. A default of 1 is on, 0 is off.
    constexpr ParamSpec boolParam (const char* id, const char* name, float def)
    {
        return { ParamKind::Bool, id, name, 0.0f, 0.0f, def, 1.0f, "", 0 };
    }

    // The default is a zero-based position in the list: "lfoRate" uses list 1 with 5, which is
    // "1/4".
    constexpr ParamSpec choiceParam (const char* id, const char* name, int list, float def)
    {
        return { ParamKind::Choice, id, name, 0.0f, 0.0f, def, 1.0f, "", list };
    }

    constexpr ParamSpec intParam (const char* id, const char* name, float min, float max, float def)
    {
        return { ParamKind::Int, id, name, min, max, def, 1.0f, "", 0 };
    }
}

// Rows must stay in the order of the param constants, because presets and the randomizer address
// them by index: a row inserted midway shifts all those after it. Changing an id makes applyState
// skip the value saved under the old one.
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
    floatParam  ("lfoRateHz",     "LFO Free Rate",     0.01f,  40.0f,   2.0f,    0.28f,    " Hz"),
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

// Order matters, since a choice is held as its position. The randomizer also relies on these
// lengths and positions: it draws rates 4 to 7, "1/2" to "1/16", and one of six shapes. An unknown
// number, 0 included, gives an empty list.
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

// Compares ids exactly, case included. Test for -1 before indexing the table with the result.
int findParameterIndex (const juce::String& id)
{
    for (int i = 0; i < kNumParameters; ++i)
        if (id == kParamSpecs[(size_t) i].id)
            return i;

    return -1;
}

} // namespace cindral
