#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

/** Builds the 37 parameter objects in table order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Index of the parameter with this id, or -1. */
int findParameterIndex (const juce::String& id);

/** The number a stored value (a session's or a preset file's `value`) holds: text must be a
    whole decimal number, so "abc", "" or "12abc" are not read as some number they happen to
    begin with. NaN when it holds none. */
double storedNumber (const juce::var& storedValue);

/** The one rule for every value read from outside (sessions, preset files): JUCE clamps a
    number that is out of range but lets NaN through to the parameter, where it reaches the
    engine; so a number that is not finite gives the parameter's default, and any other is
    clamped to the range and snapped to a legal value (a switch or choice never sits between
    two of its values). */
float legalPlainValue (const juce::RangedAudioParameter& parameter, double number);

} // namespace cindral
