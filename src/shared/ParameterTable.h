#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace cindral
{

enum class ParamKind : int
{
    Float = 0,
    Bool = 1,
    Choice = 2,
    Int = 3
};

/** One row of the parameter table. A parameter's position in the table is its index everywhere. */
struct ParamSpec
{
    ParamKind kind;
    const char* id;
    const char* name;
    float min;
    float max;
    float defaultValue;
    float skew;
    const char* suffix;
    int choiceList;
};

inline constexpr int kNumParameters = 37;

/** The low cut's and bass mono's high-passes are off below this corner, and read "OFF". */
inline constexpr float kHighPassOffBelowHz = 20.0f;

/** Parameter indices, in table order. */
namespace param
{
    enum Index : int
    {
        zovaz, pitch, pitchMode, pitchBlend, freq, resonance, lowcutFreq, snap, mix, delta,
        drivePlace, autoGain, output, width, bassMono, lfoRate, lfoDiv, lfoRateHz, lfoShape,
        lfoRetrig, lfoFreqOn, lfoFreqDepth, lfoVolOn, lfoVolDepth, lfoPanOn, lfoPanDepth,
        lfoZovazOn, lfoZovazDepth, scatterOn, scatterAmt, scatterSeed, keyLow, keyHigh,
        keySense, autoSnap, rollLowCut, oversample
    };
}

extern const std::array<ParamSpec, kNumParameters> kParamSpecs;

/** The items of choice list 1..7; empty for any other number. */
juce::StringArray getChoiceList (int listNumber);

/** Index of the parameter with this id, or -1. */
int findParameterIndex (const juce::String& id);

} // namespace cindral
