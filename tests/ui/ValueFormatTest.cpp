/*
 * These tests pin the conversion between parameter values and text in both directions. The first
 * two feed plain values through a parameter object and compare what formatParameterValue shows,
 * once with a wide-ranged probe and once with the parameters of an editor harness. The third goes
 * from typed text to a value, and the last chains the two directions for each index below
 * kNumParameters. The parameter index selects the rules throughout, so a table row means nothing
 * without it.
 */
#include "shared/ValueText.h"
#include "ui/controls/ValueFormat.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace cindral::ui
{
namespace
{

// Shared by the two formatting tests; the reading test has its own row type because its expected
// result can be absent.
struct Case
{
    int parameterIndex;
    // In the parameter's own units, not 0 to 1. For a choice it is the index of the entry, and for
    // a switch 0 or 1.
    float plainValue;
    const char* expected;
};

TEST (FormatParameterValue, NumbersByTheirSuffix)
{
    // Halves round to the even neighbour: 998.5 gives 998, 2.5 gives 2, but 1.5 gives 2. The kHz
    // form is chosen before rounding, so 999.5 shows as "1000 Hz" and only 1000.0 as "1.00 kHz".
    // The LFO rate picks its decimals after rounding: 9.998 would become 10.00, so it drops to
    // "10.0 Hz", and 19.96 would become 20.0, so it shows "20 Hz". A small negative that rounds to
    // zero loses its sign.
    const Case cases[] {
        { param::freq,        999.5f,   "1000 Hz" },
        { param::freq,        998.5f,   "998 Hz" },
        { param::freq,        1000.0f,  "1.00 kHz" },
        { param::bassMono,    0.0f,     "OFF" },
        { param::bassMono,    19.5f,    "OFF" },
        { param::lowcutFreq,  19.5f,    "OFF" },
        { param::lowcutFreq,  20.0f,    "20 Hz" },
        { param::lfoRateHz,   0.25f,    "0.25 Hz" },
        { param::lfoRateHz,   12.5f,    "12.5 Hz" },
        { param::lfoRateHz,   9.998f,   "10.0 Hz" },
        { param::lfoRateHz,   19.96f,   "20 Hz" },
        { param::lfoRateHz,   40.0f,    "40 Hz" },
        { param::output,      -0.03125f, "0.0 dB" },
        { param::pitch,       -0.03125f, "0.0 st" },
        { param::output,      -3.5f,    "-3.5 dB" },
        { param::output,      12.0f,    "+12.0 dB" },
        { param::output,      0.0f,     "0.0 dB" },
        { param::resonance,   0.5f,     "0.5 Q" },
        { param::mix,         0.5f,     "0 %" },
        { param::mix,         1.5f,     "2 %" },
        { param::mix,         2.5f,     "2 %" },
        { param::width,       200.0f,   "200 %" },
        { param::pitch,       -12.0f,   "-12.0 st" },
        { param::pitch,       7.0f,     "+7.0 st" },
        { param::scatterSeed, 42.0f,    "42" },
    };

    for (const auto& c : cases)
    {
        // Over this range every value above is exact in single precision, so the rounding
        // edges reach the formatter unchanged; the table index supplies kind and suffix.
        juce::AudioParameterFloat probe ("probe", "Probe", juce::NormalisableRange<float> (-1024.0f, 1024.0f), 0.0f);
        // The setter takes a normalised value. With a span of 2048, a power of two, 2.5 becomes
        // 1026.5 / 2048 = 0.501220703125 and comes back as 2.5, still a tie.
        probe.setValueNotifyingHost (probe.convertTo0to1 (c.plainValue));
        EXPECT_EQ (formatParameterValue (c.parameterIndex, probe), c.expected)
            << kParamSpecs[(size_t) c.parameterIndex].id << " at " << c.plainValue;
    }
}

TEST (FormatParameterValue, RealParametersOfEveryKind)
{
    const Case cases[] {
        { param::freq,       12000.0f, "12.00 kHz" },
        { param::freq,       80.0f, "80 Hz" },
        { param::delta,      1.0f, "ON" },
        { param::autoGain,   0.0f, "OFF" },
        { param::pitchMode,  2.0f, "Tape" },
        { param::lfoShape,   5.0f, "Sample & Hold" },
        { param::lfoRate,    0.0f, "8 Bars" },
        { param::oversample, 2.0f, "8x" },
    };

    test::EditorHarness harness;

    for (const auto& c : cases)
    {
        auto& parameter = harness.parameter (c.parameterIndex);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (c.plainValue));
        EXPECT_EQ (formatParameterValue (c.parameterIndex, parameter), c.expected)
            << kParamSpecs[(size_t) c.parameterIndex].id;
    }

    // The text follows the parameter index, not the object's own list: this probe stands at its
    // fifth choice, "e", yet the expected text is empty.
    juce::AudioParameterChoice longerList ("probe", "Probe", { "a", "b", "c", "d", "e" }, 4);
    EXPECT_EQ (formatParameterValue (param::pitchMode, longerList), "");
}

TEST (ParameterValueText, ReadsWhatUsersTypeIntoAHostsValueField)
{
    struct Typed
    {
        int parameterIndex;
        const char* text;
        // Empty means the text was refused, which differs from the 0.0 that "OFF" reads as.
        std::optional<float> plainValue;
    };

    // Suffixes are optional and ignore case, and a "k" multiplies by 1000, but it needs digits
    // before it. Leftover characters, as in "5-3", and numbers too large to hold are refused
    // instead of being cut or clamped. Choices match by label first shown, so "8X" is index 2,
    // while a bare "1" is taken as index 1.
    const Typed cases[] {
        { param::freq,       "1k",        1000.0f },
        { param::freq,       "1.2 kHz",   1200.0f },
        { param::freq,       "1000 Hz",   1000.0f },
        { param::freq,       " 440hz ",   440.0f },
        { param::mix,        "40",        40.0f },
        { param::mix,        "40 %",      40.0f },
        { param::output,     "-3 dB",     -3.0f },
        { param::lowcutFreq, "OFF",       0.0f },
        { param::lfoRateHz,  "0.01 Hz",   0.01f },
        { param::output,     "+3.0 dB",   3.0f },
        { param::resonance,  "4.0 Q",     4.0f },
        { param::pitch,      "-7 st",     -7.0f },
        { param::lfoRate,    "1/4",       5.0f },
        { param::oversample, "8X",        2.0f },
        { param::lfoShape,   "sample & hold", 5.0f },
        { param::autoGain,   "off",       0.0f },
        { param::delta,      "ON",        1.0f },
        { param::freq,       "abc",       std::nullopt },
        { param::freq,       "",          std::nullopt },
        { param::freq,       "k",         std::nullopt },
        { param::output,     "nan",       std::nullopt },
        { param::output,     "1e999 dB",  std::nullopt },
        { param::output,     "1.2.3 dB",  std::nullopt },
        { param::output,     "5-3",       std::nullopt },
        { param::output,     "1e99999999999", std::nullopt },
        { param::oversample, "99999999999", std::nullopt },
        { param::oversample, "1",         1.0f },
        { param::lfoRate,    "1/3",       std::nullopt },
        { param::autoGain,   "maybe",     std::nullopt },
        { -1,                "1",         std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parameterValueFromText (c.parameterIndex, c.text), c.plainValue) << c.parameterIndex << " '" << c.text << "'";
}

// Texts are compared, not values, because showing a value may round it. The ASSERT comes before
// the dereference and ends the loop at the first default that cannot be read back.
TEST (ParameterValueText, EveryParameterReadsBackTheTextItShows)
{
    for (int index = 0; index < kNumParameters; ++index)
    {
        const auto& entry = kParamSpecs[(size_t) index];
        const auto plain = entry.defaultValue;
        const auto shown = parameterValueText (index, plain);
        const auto read = parameterValueFromText (index, shown);
        ASSERT_TRUE (read.has_value()) << entry.id << " shows '" << shown << "'";
        EXPECT_EQ (parameterValueText (index, *read), shown) << entry.id;
    }
}

} // namespace
} // namespace cindral::ui
