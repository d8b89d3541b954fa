#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace cindral
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocksBefore = 8, kBlocksAfter = 40;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/** Every stage with state engaged: boost, pitch, Scatter, low cut, bass mono and the LFO. */
void engageEveryStage (CindralProcessor& processor)
{
    const std::pair<const char*, float> settings[] {
        { "zovaz", 100.0f }, { "resonance", 8.0f }, { "pitch", 5.0f }, { "scatterOn", 1.0f },
        { "lowcutFreq", 60.0f }, { "bassMono", 150.0f }, { "lfoFreqOn", 1.0f }, { "lfoVolOn", 1.0f },
        { "mix", 70.0f },
    };
    for (const auto& [id, value] : settings)
        test::setParameter (processor, id, value);
}

struct Fault
{
    const char* name;
    float value;
    int channel;    // -1: every channel
    int first, count;
};

class InputFaults : public ::testing::TestWithParam<Fault> {};

// A faulty sample is treated as silence: the run matches, sample for sample, a twin instance
// that was given a zero in its place, so nothing of the fault outlives its block.
TEST_P (InputFaults, AFaultySampleSoundsLikeSilenceAndLeavesNoTrace)
{
    const auto fault = GetParam();
    CindralProcessor faulty, clean;
    for (auto* processor : { &faulty, &clean })
    {
        engageEveryStage (*processor);
        processor->prepareToPlay (kRate, kBlock);
    }

    juce::MidiBuffer midi;
    for (int b = 0; b < kBlocksBefore + 1 + kBlocksAfter; ++b)
    {
        juce::AudioBuffer<float> in (2, kBlock), zeroed (2, kBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                in.setSample (ch, i, 2.0f * test::testSignal (b * kBlock + i, ch, kRate));
        zeroed.makeCopyOf (in);

        if (b == kBlocksBefore)
            for (int ch = 0; ch < 2; ++ch)
                if (fault.channel < 0 || fault.channel == ch)
                    for (int i = fault.first; i < fault.first + fault.count; ++i)
                    {
                        in.setSample (ch, i, fault.value);
                        zeroed.setSample (ch, i, 0.0f);
                    }

        faulty.processBlock (in, midi);
        clean.processBlock (zeroed, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
            {
                ASSERT_TRUE (std::isfinite (in.getSample (ch, i))) << "block " << b << ", sample " << i;
                ASSERT_EQ (in.getSample (ch, i), zeroed.getSample (ch, i)) << "block " << b << ", sample " << i;
            }
    }

    const auto* visual = &faulty.getVisualState();
    EXPECT_TRUE (std::isfinite (visual->inputRms.load()));
    EXPECT_TRUE (std::isfinite (visual->outputRms.load()));
    EXPECT_GT (visual->outputRms.load(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Processor, InputFaults, ::testing::Values (
    Fault { "OneNaN",                kNaN,  0, 100, 1 },
    Fault { "OnePositiveInfinity",   kInf,  1, 0, 1 },
    Fault { "NegativeInfinityRun",  -kInf,  0, 17, 64 },
    Fault { "WholeBlockOfNaN",       kNaN, -1, 0, kBlock },
    Fault { "InfinityAtTheLastSample", kInf, -1, kBlock - 1, 1 }),
    [] (const auto& info) { return std::string (info.param.name); });

// JUCE's XML reader never returns from a processing instruction followed by text inside an
// element; a project or preset holding one is refused instead of hanging the host.
TEST (HostileXml, AProcessingInstructionInsideAnElementIsRefused)
{
    constexpr auto kXmlBinaryMagic = 0x21324356;
    const juce::String hostile ("<CINDRAL><?x?>b<PARAM id=\"zovaz\" value=\"75\"/></CINDRAL>");

    CindralProcessor processor;
    test::setParameter (processor, "zovaz", 25.0f);
    const auto zovaz = [&processor] { return processor.getParameterCache()[param::zovaz]->load(); };

    juce::MemoryBlock blob;
    {
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (kXmlBinaryMagic);
        out.writeInt ((int) hostile.getNumBytesAsUTF8() + 1);
        out << hostile;
        out.writeByte (0);
    }
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (zovaz(), 25.0f);

    const auto preset = PresetManager::getPresetsFolder().getChildFile ("Hostile.cindral");
    ASSERT_TRUE (preset.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + hostile));
    EXPECT_FALSE (processor.getPresetManager().loadUserPreset ("Hostile"));
    EXPECT_EQ (zovaz(), 25.0f);
    preset.deleteFile();
}

// The reader recurses once per level: a preset nested deeply enough would overflow the stack.
TEST (HostileXml, ADeeplyNestedPresetIsRefused)
{
    CindralProcessor processor;
    const auto preset = PresetManager::getPresetsFolder().getChildFile ("Deep.cindral");
    ASSERT_TRUE (preset.replaceWithText (juce::String::repeatedString ("<CINDRAL>", 200000)));
    EXPECT_FALSE (processor.getPresetManager().loadUserPreset ("Deep"));
    preset.deleteFile();
}

} // namespace
} // namespace cindral
