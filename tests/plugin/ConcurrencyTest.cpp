#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace cindral
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kRounds = 60;

/** The audio thread as a host runs it: blocks back to back until told to stop. */
class AudioThread
{
public:
    explicit AudioThread (CindralProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread() { finish(); }

    void finish()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }

    long long blocks() const noexcept      { return blocksRun; }
    long long badSamples() const noexcept  { return badSamplesSeen; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        for (int offset = 0; ! stop; offset += kBlock)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (ch, i, test::testSignal (offset + i, ch, kRate));

            processor.processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    badSamplesSeen += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
            ++blocksRun;
        }
    }

    CindralProcessor& processor;
    std::atomic<bool> stop { false };
    std::atomic<long long> blocksRun { 0 }, badSamplesSeen { 0 };
    std::thread thread;
};

// Everything the message thread does to a playing instance, while the audio thread plays it.
// Run under ThreadSanitizer (build/tsan) this is the race detector's test; here it checks
// that the audio keeps flowing clean.
TEST (Concurrency, MessageThreadEditsWhileTheAudioThreadPlays)
{
    CindralProcessor processor;
    processor.prepareToPlay (kRate, kBlock);
    auto& presets = processor.getPresetManager();
    auto& visual = processor.getVisualState();
    juce::Random random (7);

    juce::MemoryBlock session;
    processor.getStateInformation (session);

    long long blocks = 0, badSamples = 0;
    {
        AudioThread audio (processor);

        for (int round = 0; round < kRounds; ++round)
        {
            for (auto* parameter : processor.juce::AudioProcessor::getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            presets.loadFactoryPreset (round % (int) PresetManager::getFactoryPresets().size());
            processor.setCurrentProgram (random.nextInt (processor.getNumPrograms()));
            presets.randomize (random);
            EXPECT_TRUE (presets.saveUserPreset ("Concurrent"));
            EXPECT_TRUE (presets.loadUserPreset ("Concurrent"));

            processor.selectSlot (round % 2);
            processor.copySlotToOther();
            processor.resetSlot (1 - round % 2);

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            processor.setStateInformation (session.getData(), (int) session.getSize());
            processor.setStateInformation (saved.getData(), (int) saved.getSize());

            // What the editor reads on its ticks.
            processor.getInputAnalyser().pull();
            processor.getOutputAnalyser().pull();
            EXPECT_TRUE (std::isfinite (visual.outputRms.load (std::memory_order_relaxed)));

            test::runMessageLoop (5);
        }

        audio.finish();
        blocks = audio.blocks();
        badSamples = audio.badSamples();
    }

    std::cout << "[ concurrency ] " << kRounds << " rounds of message-thread edits over " << blocks
              << " audio blocks" << std::endl;
    EXPECT_GT (blocks, 0);
    EXPECT_EQ (badSamples, 0);
    presets.deleteUserPreset ("Concurrent");
}

} // namespace
} // namespace cindral
