/*
 * Checks the factory bank against expectations written out by hand, then loads its presets through
 * the host's program calls and through the preset manager and reads the parameters back as plain
 * values. Bank position, program number and preset index are the same number, so the order of the
 * bank is part of what is tested. Several tests first move parameters away from the expected
 * result, because a load that did nothing would otherwise pass.
 */
#include "presets/PresetTestSupport.h"

namespace cindral::test
{
namespace
{

using FactoryPresets = PresetFixture;

TEST_F (FactoryPresets, ProgramsAreTheBankInOrderWithItsCategories)
{
    struct Entry { const char* category; const char* name; };
    // A row's position is its program number, so new rows belong at the end: inserting one earlier
    // would shift the programs behind it. Categories need not be contiguous, as "Damage" at 11 and
    // 24 shows.
    const std::array<Entry, kNumFactoryPresets> expected { {
        { "Start here", "Off" }, { "Start here", "Light Toast" }, { "Start here", "Medium Rare" },
        { "Start here", "Well Done" }, { "Start here", "Burnt to a Crisp" }, { "Motion", "Sweeping Fire" },
        { "Motion", "Wobble Zovaz" }, { "Motion", "Ping Pong Burn" }, { "Motion", "Chop Shop" },
        { "Bass", "Bass Cooker" }, { "Pitch and width", "Octave Under" }, { "Damage", "Broken Machine" },
        { "Pitch and width", "Wide Load" }, { "Drums", "Kick Weight" }, { "Drums", "Snare Crack" },
        { "Drums", "Bus Glue" }, { "Voice and strings", "Vocal Grit" }, { "Bass", "Bass Teeth" },
        { "Voice and strings", "Guitar Fur" }, { "Bass", "Sub Beneath" }, { "Pitch and width", "Fifth Stack" },
        { "Pitch and width", "Detune Smear" }, { "Pitch and width", "Chipmunk Fryer" },
        { "Pitch and width", "Narrow Focus" }, { "Damage", "Machine Room" },
    } };

    const auto& bank = PresetManager::getFactoryPresets();
    // Fatal, because the loop below indexes the bank up to expected.size().
    ASSERT_EQ (bank.size(), expected.size());
    ASSERT_EQ (processor.getNumPrograms(), kNumFactoryPresets);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (processor.getProgramName ((int) i), juce::String (expected[i].name)) << i;
        EXPECT_EQ (bank[i].category, juce::String (expected[i].category)) << i;
        EXPECT_TRUE (bank[i].description.isNotEmpty()) << i;
    }

    EXPECT_EQ (bank[0].description, "He is fine. He is completely fine.");
    EXPECT_EQ (bank[24].description, "Something in the building is not working properly.");
}

TEST_F (FactoryPresets, EveryPresetAppliesItsValuesAndNamesItself)
{
    const auto& bank = PresetManager::getFactoryPresets();

    for (int index = 0; index < kNumFactoryPresets; ++index)
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getStoredProgram(), index);
        EXPECT_EQ (presets.getCurrentName(), bank[(size_t) index].name);
        EXPECT_EQ (presets.getCurrentIndex(), index);
        EXPECT_FALSE (presets.isDirty());

        // Only the values a preset lists are compared here. The tolerance grows with the value:
        // 0.2 for 200, but 0.001 for anything up to 1.
        for (const auto& value : bank[(size_t) index].values)
            EXPECT_NEAR (plain (value.parameterIndex), value.value, 1.0e-3f * std::max (1.0f, std::abs (value.value)))
                << bank[(size_t) index].name << " " << kParamSpecs[(size_t) value.parameterIndex].id;
    }
}

TEST_F (FactoryPresets, SpotValuesMatchTheBank)
{
    // The values are literals on purpose: the test above compares the bank with itself and would
    // not notice an edited entry.
    struct Case { int preset; int parameter; float value; };
    const Case cases[] {
        { 1, param::lowcutFreq, 200.0f },  { 4, param::snap, 85.0f },        { 6, param::lfoDiv, 1.0f },
        { 7, param::lfoPanDepth, 100.0f }, { 9, param::bassMono, 120.0f },   { 10, param::pitchMode, 1.0f },
        { 13, param::resonance, 2.2f },    { 15, param::mix, 45.0f },        { 19, param::pitchBlend, 40.0f },
        { 20, param::pitch, 7.0f },        { 21, param::pitch, -1.0f },      { 22, param::resonance, 7.0f },
        { 23, param::width, 55.0f },       { 24, param::lfoRate, 4.0f },     { 24, param::lfoFreqOn, 1.0f },
    };

    for (const auto& c : cases)
    {
        presets.loadFactoryPreset (c.preset);
        EXPECT_NEAR (plain (c.parameter), c.value, 1.0e-3f) << c.preset << " " << kParamSpecs[(size_t) c.parameter].id;
    }
}

TEST_F (FactoryPresets, OffAfterAnotherPresetLeavesTableDefaults)
{
    // Starting from another preset makes the reset itself the thing tested, not the state of a new
    // processor.
    presets.loadFactoryPreset (24);
    presets.loadFactoryPreset (0);

    for (int i = 0; i < kNumParameters; ++i)
    {
        // "Off" departs from the table in one parameter only, zovaz, which it puts at 0.
        const auto expected = i == param::zovaz ? 0.0f : tableDefault (i);
        EXPECT_NEAR (plain (i), expected, 1.0e-3f * std::max (1.0f, expected)) << kParamSpecs[(size_t) i].id;
    }
}

TEST_F (FactoryPresets, ChopShopIsASquareAndKeepsTheStraightDivision)
{
    // Division 2 is set first so that the 0 below has to come from the load.
    setPlain (param::lfoDiv, 2.0f);
    processor.setCurrentProgram (8);

    EXPECT_EQ (plain (param::lfoShape), 4.0f);
    EXPECT_EQ (plain (param::lfoDiv), 0.0f);
    EXPECT_EQ (plain (param::lfoRate), 7.0f);
    EXPECT_EQ (plain (param::lfoVolOn), 1.0f);
}

TEST_F (FactoryPresets, EveryPresetResetsWhatItDoesNotList)
{
    for (int index = 0; index < kNumFactoryPresets; ++index)
    {
        // These differ from the six values expected after the load, and are set again in each
        // round because the previous load has reset them.
        setPlain (param::oversample, 2.0f);
        setPlain (param::delta, 1.0f);
        setPlain (param::autoGain, 0.0f);
        setPlain (param::output, 6.0f);
        setPlain (param::scatterOn, 1.0f);
        setPlain (param::rollLowCut, 1.0f);

        presets.loadFactoryPreset (index);

        EXPECT_EQ (plain (param::oversample), 1.0f) << index;
        EXPECT_EQ (plain (param::delta), 0.0f) << index;
        EXPECT_EQ (plain (param::autoGain), 1.0f) << index;
        EXPECT_NEAR (plain (param::output), 0.0f, 1.0e-4f) << index;
        EXPECT_EQ (plain (param::scatterOn), 0.0f) << index;
        EXPECT_EQ (plain (param::rollLowCut), 0.0f) << index;
    }
}

TEST_F (FactoryPresets, OutOfRangeProgramsChangeNothing)
{
    processor.setCurrentProgram (3);
    const auto before = allPlainValues();

    // The nearest invalid index on either side of the bank, tried through both ways of loading.
    for (const auto index : { -1, kNumFactoryPresets })
    {
        processor.setCurrentProgram (index);
        presets.loadFactoryPreset (index);
    }

    // Compared exactly, since a refused index must not write a parameter at all.
    EXPECT_EQ (allPlainValues(), before);
    EXPECT_EQ (processor.getStoredProgram(), 3);
    EXPECT_EQ (presets.getCurrentIndex(), 3);
    EXPECT_TRUE (processor.getProgramName (kNumFactoryPresets).isEmpty());
}

} // namespace
} // namespace cindral::test
