/*
 * Tests the random patch throw and the scatter seed roll through a real processor, whose parameter
 * values are read back after each call. Most tests pin some starting values through the fixture,
 * throw or roll with a seeded generator, and compare what changed and what stayed. Seeded
 * generators make those runs repeatable, so tests that need both outcomes of a chance do not
 * depend on luck. The last test also follows a roll through the parameter tree into the undo
 * history.
 */
#include "presets/PresetTestSupport.h"
#include "presets/Randomizer.h"

#include <cmath>

namespace cindral::test
{
namespace
{

class Randomizer : public PresetFixture
{
protected:
    // Accepts a value slightly beyond either end, by a thousandth of the upper bound but at least
    // 0.001: 120 to 6000 passes from 114 to 6006, and 18 to 88 from 17.912 to 88.088.
    bool between (int index, float low, float high)
    {
        const auto value = plain (index);
        const auto tolerance = 1.0e-3f * std::max (1.0f, high);
        return value >= low - tolerance && value <= high + tolerance;
    }
};

TEST_F (Randomizer, EveryThrowStaysInItsRanges)
{
    // A throw must leave this value alone while rollLowCut keeps its default, which the loop
    // checks after each run.
    setPlain (param::lowcutFreq, 150.0f);
    juce::Random random (1234);
    int pitchedThrows = 0, throwsWithLfo = 0, throwsWithBassMono = 0;

    for (int run = 0; run < 400; ++run)
    {
        // Read before every throw because patches build on one another: a pitch of zero must keep
        // the blend and mode left by the previous throw, not their defaults.
        const auto blendBefore = plain (param::pitchBlend);
        const auto modeBefore = plain (param::pitchMode);
        presets.randomize (random);

        EXPECT_TRUE (between (param::zovaz, 18.0f, 88.0f));
        EXPECT_TRUE (between (param::freq, 120.0f, 6000.0f));
        EXPECT_TRUE (between (param::resonance, 1.5f, 9.0f));
        EXPECT_TRUE (between (param::snap, 35.0f, 95.0f));
        EXPECT_TRUE (between (param::mix, 70.0f, 100.0f));
        EXPECT_TRUE (between (param::width, 85.0f, 145.0f));
        // Off is stored as 0, which lies outside 80 to 200 and so needs its own case.
        EXPECT_TRUE (plain (param::bassMono) == 0.0f || between (param::bassMono, 80.0f, 200.0f));
        EXPECT_TRUE (between (param::lfoRate, 4.0f, 7.0f));
        EXPECT_TRUE (between (param::lfoFreqDepth, 30.0f, 90.0f));
        EXPECT_TRUE (between (param::lfoVolDepth, 30.0f, 90.0f));
        EXPECT_TRUE (between (param::lfoPanDepth, 40.0f, 100.0f));
        EXPECT_TRUE (between (param::lfoZovazDepth, 20.0f, 60.0f));
        EXPECT_NEAR (plain (param::lowcutFreq), 150.0f, 1.0e-2f);
        EXPECT_EQ (plain (param::autoGain), 1.0f);
        EXPECT_NEAR (plain (param::output), 0.0f, 1.0e-4f);

        // Rounding comes first because the search below compares exactly: a reading of -6.9995
        // becomes -7 and is found, while -6.5 already fails the closeness check.
        const auto pitch = std::round (plain (param::pitch));
        EXPECT_NEAR (plain (param::pitch), pitch, 1.0e-3f);
        const std::array<float, 7> allowedPitches { 0.0f, -12.0f, -7.0f, -5.0f, 5.0f, 7.0f, 12.0f };
        EXPECT_NE (std::find (allowedPitches.begin(), allowedPitches.end(), pitch), allowedPitches.end()) << pitch;

        if (pitch == 0.0f)
        {
            EXPECT_EQ (plain (param::pitchBlend), blendBefore);
            EXPECT_EQ (plain (param::pitchMode), modeBefore);
        }
        else
        {
            ++pitchedThrows;
            EXPECT_TRUE (between (param::pitchBlend, 40.0f, 100.0f));
        }

        // Each switch reads 0 or 1, so the sum counts the LFO destinations that are on; a throw
        // may turn on one at most.
        const auto destinationsOn = plain (param::lfoFreqOn) + plain (param::lfoVolOn)
                                  + plain (param::lfoPanOn) + plain (param::lfoZovazOn);
        EXPECT_LE (destinationsOn, 1.0f);
        throwsWithLfo += destinationsOn > 0.0f ? 1 : 0;
        throwsWithBassMono += plain (param::bassMono) > 0.0f ? 1 : 0;
    }

    // Each chance shows up: the branches are neither always nor never taken.
    EXPECT_GT (pitchedThrows, 0);
    EXPECT_LT (pitchedThrows, 400);
    EXPECT_GT (throwsWithLfo, 0);
    EXPECT_LT (throwsWithLfo, 400);
    EXPECT_GT (throwsWithBassMono, 0);
    EXPECT_LT (throwsWithBassMono, 400);
}

TEST_F (Randomizer, LowCutIsThrownOnlyWhenAllowed)
{
    setPlain (param::rollLowCut, 1.0f);
    juce::Random random (99);
    bool sawOff = false, sawOn = false;

    for (int run = 0; run < 200; ++run)
    {
        presets.randomize (random);
        const auto lowCut = plain (param::lowcutFreq);
        sawOff |= lowCut == 0.0f;
        sawOn |= lowCut > 0.0f;
        // Zero means off, so a value in the gap between it and the range, such as 30, fails.
        EXPECT_TRUE (lowCut == 0.0f || between (param::lowcutFreq, 60.0f, 320.0f)) << lowCut;
    }

    EXPECT_TRUE (sawOff);
    EXPECT_TRUE (sawOn);
}

TEST_F (Randomizer, LeavesSettingsOutsideThePatchAlone)
{
    const std::array<std::pair<int, float>, 13> settings { {
        { param::delta, 1.0f }, { param::drivePlace, 2.0f }, { param::lfoRateHz, 7.0f }, { param::lfoRetrig, 0.0f },
        { param::scatterOn, 1.0f }, { param::scatterAmt, 80.0f }, { param::scatterSeed, 4321.0f },
        { param::keyLow, 250.0f }, { param::keyHigh, 3000.0f }, { param::keySense, 20.0f },
        { param::autoSnap, 2.0f }, { param::rollLowCut, 0.0f }, { param::oversample, 2.0f },
    } };

    for (const auto& [index, value] : settings)
        setPlain (index, value);

    juce::Random random (7);
    // Repeated throws give a change that happens only by chance many occasions to show.
    for (int run = 0; run < 50; ++run)
        presets.randomize (random);

    for (const auto& [index, value] : settings)
        EXPECT_NEAR (plain (index), value, 1.0e-3f * std::max (1.0f, value)) << kParamSpecs[(size_t) index].id;
}

TEST_F (Randomizer, MarksTheThrowRandomAndKeepsTheIndex)
{
    // Starting away from index 0 tells a kept index apart from one that was reset.
    presets.loadFactoryPreset (5);
    presets.randomize();

    EXPECT_EQ (presets.getCurrentName(), "Random");
    EXPECT_TRUE (presets.isDirty());
    EXPECT_EQ (presets.getCurrentIndex(), 5);

    presets.loadNextPreset();
    EXPECT_EQ (presets.getCurrentIndex(), 6);
    EXPECT_FALSE (presets.isDirty());
}

TEST_F (Randomizer, OneSeedThrowsOnePatchInTheDrawOrder)
{
    CindralProcessor other;
    // Two generators are used up by the throws; the third stays at the start of the same sequence
    // so the draws can be replayed below.
    juce::Random first (42), second (42), expected (42);

    presets.randomize (first);
    other.getPresetManager().randomize (second);

    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (plain (i), other.getParameterCache()[(size_t) i]->load()) << kParamSpecs[(size_t) i].id;

    // The first five draws set zovaz, freq, resonance, snap and mix, in that order.
    EXPECT_NEAR (plain (param::zovaz), 18.0f + 70.0f * expected.nextFloat(), 1.0e-3f);
    // Frequency is spread evenly over its logarithm: a draw of 0.5 gives about 849, the geometric
    // mean of 120 and 6000. Every nextFloat call here advances the replay, so these checks must
    // keep the draw order.
    EXPECT_NEAR (plain (param::freq), std::exp (std::log (120.0f) + std::log (6000.0f / 120.0f) * expected.nextFloat()), 0.05f);
    EXPECT_NEAR (plain (param::resonance), 1.5f + 7.5f * expected.nextFloat(), 1.0e-3f);
    EXPECT_NEAR (plain (param::snap), 35.0f + 60.0f * expected.nextFloat(), 1.0e-3f);
    EXPECT_NEAR (plain (param::mix), 70.0f + 30.0f * expected.nextFloat(), 1.0e-3f);
}

TEST_F (Randomizer, SeedRollNeverRepeatsTheCurrentSeed)
{
    // Covers both ends of the seed range and a value inside it; after the first roll, each result
    // becomes the seed the next roll must avoid.
    for (const auto seed : { 1, 17, 9999 })
    {
        setPlain (param::scatterSeed, (float) seed);
        for (int run = 0; run < 200; ++run)
        {
            const auto before = plain (param::scatterSeed);
            rollScatterSeed (processor.getParameters());
            const auto after = plain (param::scatterSeed);
            EXPECT_NE (after, before);
            EXPECT_TRUE (between (param::scatterSeed, 1.0f, 9999.0f));
            EXPECT_EQ (after, std::round (after));
        }
    }
}

TEST_F (Randomizer, SeedRollSkipsADrawThatHitsTheCurrentSeed)
{
    // Both generators share a seed, so peek reveals the draws the roll will make. nextInt (9999)
    // gives 0 to 9998, hence the added 1.
    juce::Random peek (5), random (5);
    const auto firstDraw = peek.nextInt (9999) + 1;
    const auto secondDraw = peek.nextInt (9999) + 1;
    // With two equal draws the roll would have to go on to a third, and the expectation at the end
    // would not hold.
    ASSERT_NE (firstDraw, secondDraw);

    setPlain (param::scatterSeed, (float) firstDraw);
    rollScatterSeed (processor.getParameters(), random);

    EXPECT_EQ (plain (param::scatterSeed), (float) secondDraw);
}

// Counts gesture starts and ends separately, so an unbalanced pair shows up.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

    int begun = 0;
    int ended = 0;
};

TEST_F (Randomizer, SeedRollIsOneNamedUndoStepInsideAGesture)
{
    auto& undoManager = processor.getUndoManager();
    auto& parameters = processor.getParameters();
    setPlain (param::scatterSeed, 321.0f);
    // Flushes the starting value into the tree before the history is cleared; left pending, it
    // would be recorded together with the roll.
    parameters.copyState();
    undoManager.clearUndoHistory();

    GestureCounter gestures;
    parameter (param::scatterSeed).addListener (&gestures);
    rollScatterSeed (parameters);
    // The listener lives on the stack, so it is detached before the test ends and the parameter
    // outlives it.
    parameter (param::scatterSeed).removeListener (&gestures);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);

    parameters.copyState(); // the tree (and so the undo history) learns of the change when flushed
    EXPECT_EQ (undoManager.getUndoDescription(), "Scatter Seed");
    EXPECT_NE (plain (param::scatterSeed), 321.0f);

    ASSERT_TRUE (undoManager.undo());
    EXPECT_EQ (plain (param::scatterSeed), 321.0f);
    // An empty history after a single undo shows that the roll made exactly one step.
    EXPECT_FALSE (undoManager.canUndo());
}

} // namespace
} // namespace cindral::test
