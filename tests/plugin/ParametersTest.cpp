/*
 * Checks the parameters a CindralProcessor creates against the table kParamSpecs and against
 * values written out here. The first tests compare order, IDs, automation flags, kinds and
 * defaults; the later ones check the texts a user sees, the middle of skewed ranges and the choice
 * lists. Each test builds its own processor, so what they read is the state of a new instance.
 */
#include "plugin/CindralProcessor.h"
#include "plugin/Parameters.h"

#include <gtest/gtest.h>

namespace cindral
{
namespace
{

TEST (Parameters, LayoutHoldsTheTableInOrder)
{
    CindralProcessor processor;
    // The processor's getParameters() returns the value tree state; its processor member leads on
    // to the flat list that hosts index.
    const auto& parameters = processor.getParameters().processor.getParameters();

    // Stops the test on a wrong size, as the loop below indexes the list up to kNumParameters.
    ASSERT_EQ (parameters.size(), kNumParameters);

    // Written out rather than taken from kParamSpecs, so a renamed or moved entry fails here
    // instead of changing both sides. Saved sessions and automation depend on these IDs staying
    // the same.
    const std::array<const char*, kNumParameters> expectedIds {
        "zovaz", "pitch", "pitchMode", "pitchBlend", "freq", "resonance", "lowcutFreq", "snap", "mix", "delta",
        "drivePlace", "autoGain", "output", "width", "bassMono", "lfoRate", "lfoDiv", "lfoRateHz", "lfoShape",
        "lfoRetrig", "lfoFreqOn", "lfoFreqDepth", "lfoVolOn", "lfoVolDepth", "lfoPanOn", "lfoPanDepth",
        "lfoZovazOn", "lfoZovazDepth", "scatterOn", "scatterAmt", "scatterSeed", "keyLow", "keyHigh",
        "keySense", "autoSnap", "rollLowCut", "oversample"
    };

    for (int i = 0; i < kNumParameters; ++i)
    {
        // The ID belongs to this subclass; the base type in the list does not offer it.
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, juce::String (expectedIds[(size_t) i])) << "index " << i;
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (findParameterIndex (expectedIds[(size_t) i]), i);
    }
}

TEST (Parameters, OnlyDeltaSeedAndRollLowCutAreHiddenFromAutomation)
{
    CindralProcessor processor;
    const auto& parameters = processor.getParameters().processor.getParameters();

    for (int i = 0; i < kNumParameters; ++i)
    {
        // A parameter added to the table must be automatable, or be named here too.
        const auto hidden = i == param::delta || i == param::scatterSeed || i == param::rollLowCut;
        EXPECT_EQ (parameters[i]->isAutomatable(), ! hidden) << kParamSpecs[(size_t) i].id;
    }
}

TEST (Parameters, KindsAndDefaultsMatchTheTable)
{
    CindralProcessor processor;
    auto& apvts = processor.getParameters();

    for (const auto& entry : kParamSpecs)
    {
        auto* parameter = apvts.getParameter (entry.id);
        ASSERT_NE (parameter, nullptr) << entry.id;
        // getDefaultValue() is normalised to 0..1, while the table holds plain values, so it is
        // converted first.
        const auto plainDefault = parameter->convertFrom0to1 (parameter->getDefaultValue());

        // There is no default case: a new ParamKind needs its own, or just the cache check below
        // would cover it.
        switch (entry.kind)
        {
            case ParamKind::Float:
                EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (parameter), nullptr) << entry.id;
                // The default went through the range's skew and back, so rounding is allowed for:
                // a range 100 wide tolerates 0.1.
                EXPECT_NEAR (plainDefault, entry.defaultValue, 1.0e-3f * (entry.max - entry.min)) << entry.id;
                // The unit travels in the value text ("1.00 kHz"), so hosts get no second one.
                EXPECT_TRUE (parameter->getLabel().isEmpty()) << entry.id;
                break;
            case ParamKind::Bool:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr) << entry.id;
                EXPECT_EQ (plainDefault, entry.defaultValue) << entry.id;
                EXPECT_TRUE (parameter->getLabel().isEmpty()) << entry.id;
                break;
            case ParamKind::Choice:
                EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (parameter), nullptr) << entry.id;
                EXPECT_EQ (plainDefault, entry.defaultValue) << entry.id;
                // A choice has one step per entry, so this catches a parameter bound to a list of
                // another length.
                EXPECT_EQ (parameter->getNumSteps(), getChoiceList (entry.choiceList).size()) << entry.id;
                break;
            case ParamKind::Int:
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr) << entry.id;
                EXPECT_EQ (plainDefault, entry.defaultValue) << entry.id;
                break;
        }

        // The cache holds plain values, not normalised ones, and must be filled before any
        // parameter has changed.
        EXPECT_EQ (processor.getParameterCache()[(size_t) findParameterIndex (entry.id)]->load(), plainDefault) << entry.id;
    }
}

TEST (Parameters, DefaultsThatUsersSeeFirst)
{
    CindralProcessor processor;
    auto& apvts = processor.getParameters();
    auto text = [&] (const char* id) { return apvts.getParameter (id)->getCurrentValueAsText(); };

    EXPECT_EQ (text ("oversample"), "4x");
    EXPECT_EQ (text ("lfoRate"), "1/4");
    EXPECT_EQ (text ("pitchMode"), "Grit");
    // getValue() is normalised, so a switch that is on reads 1.
    EXPECT_EQ (apvts.getParameter ("autoGain")->getValue(), 1.0f);
    EXPECT_EQ (apvts.getParameter ("lfoRetrig")->getValue(), 1.0f);
    EXPECT_EQ (apvts.getParameter ("delta")->getValue(), 0.0f);
    EXPECT_EQ (text ("freq"), "1.00 kHz");
    EXPECT_EQ (text ("mix"), "100 %");
    EXPECT_EQ (text ("output"), "0.0 dB");
    EXPECT_EQ (text ("autoGain"), "ON");
}

TEST (Parameters, SkewsPlaceTheMiddleOfTheTravel)
{
    CindralProcessor processor;
    auto& apvts = processor.getParameters();

    // Position 0.5 is the middle of a knob's travel. The tolerances grow with the values: 10 Hz
    // around 1000 Hz, but 0.05 around 4.
    EXPECT_NEAR (apvts.getParameter ("pitch")->convertFrom0to1 (0.5f), 0.0f, 0.01f);
    EXPECT_NEAR (apvts.getParameter ("freq")->convertFrom0to1 (0.5f), 1000.0f, 10.0f);
    EXPECT_NEAR (apvts.getParameter ("resonance")->convertFrom0to1 (0.5f), 4.0f, 0.05f);
}

TEST (Parameters, ChoiceLists)
{
    EXPECT_EQ (getChoiceList (1).size(), 10);
    // The last of the ten entries, so an entry inserted or dropped before it shows up here.
    EXPECT_EQ (getChoiceList (1)[9], "1/64");
    EXPECT_EQ (getChoiceList (3)[5], "Sample & Hold");
    EXPECT_EQ (getChoiceList (5).joinIntoString (","), "2x,4x,8x");
    EXPECT_EQ (getChoiceList (7).joinIntoString (","), "Off,Snap,Follow");

    // 0 and 8 lie just outside the list numbers 1 to 7; a number without a list must give an empty
    // one.
    for (auto outside : { 0, 8, -1 })
        EXPECT_TRUE (getChoiceList (outside).isEmpty()) << outside;
}

} // namespace
} // namespace cindral
