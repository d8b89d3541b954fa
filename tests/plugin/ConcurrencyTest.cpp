/*
 * Plays a processor on a test::AudioThread while the test's own thread edits it as a user, a host
 * and an editor would. Each round changes parameters, programs, presets, slots and the whole
 * session state, then reads what the editor displays and runs the message loop. After the last
 * round the audio thread is finished and its counts are checked: some blocks were played and no
 * sample was bad.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <iostream>

namespace cindral
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kRounds = 60;

// Everything the message thread does to a playing instance, while the audio thread plays it.
// Run under ThreadSanitizer (build/tsan) this is the race detector's test; here it checks
// that the audio keeps flowing clean.
TEST (Concurrency, MessageThreadEditsWhileTheAudioThreadPlays)
{
    CindralProcessor processor;
    processor.prepareToPlay (kRate, kBlock);
    auto& presets = processor.getPresetManager();
    auto& visual = processor.getVisualState();
    // The fixed seed repeats the same edits in each run, though how the two threads interleave
    // still varies.
    juce::Random random (7);

    juce::MemoryBlock session;
    processor.getStateInformation (session);

    long long blocks = 0, badSamples = 0;
    {
        test::AudioThread audio (processor, kRate, kBlock);

        for (int round = 0; round < kRounds; ++round)
        {
            for (auto* parameter : processor.juce::AudioProcessor::getParameters())
                parameter->setValueNotifyingHost (random.nextFloat());

            // The modulo wraps round to the first factory preset if there are fewer presets than
            // rounds.
            presets.loadFactoryPreset (round % (int) PresetManager::getFactoryPresets().size());
            processor.setCurrentProgram (random.nextInt (processor.getNumPrograms()));
            presets.randomize (random);
            EXPECT_TRUE (presets.saveUserPreset ("Concurrent"));
            EXPECT_TRUE (presets.loadUserPreset ("Concurrent"));

            // Round 0 selects slot 0 and resets slot 1, round 1 the reverse, so the reset hits the
            // slot that is not selected.
            processor.selectSlot (round % 2);
            processor.copySlotToOther();
            processor.resetSlot (1 - round % 2);

            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            // Loads the untouched session and then this round's own, so two full restores happen
            // under the playing audio thread.
            processor.setStateInformation (session.getData(), (int) session.getSize());
            processor.setStateInformation (saved.getData(), (int) saved.getSize());

            // What the editor reads on its ticks.
            processor.getInputAnalyser().pull();
            processor.getOutputAnalyser().pull();
            EXPECT_TRUE (std::isfinite (visual.outputRms.load (std::memory_order_relaxed)));

            test::runMessageLoop (5);
        }

        // The counts are read after finish(), and copied out because audio ends with this scope.
        audio.finish();
        blocks = audio.blocks();
        badSamples = audio.badSamples();
    }

    std::cout << "[ concurrency ] " << kRounds << " rounds of message-thread edits over " << blocks
              << " audio blocks" << std::endl;
    EXPECT_GT (blocks, 0);
    EXPECT_EQ (badSamples, 0);
    // EXPECT failures do not leave the test, so the saved preset is removed after those too.
    presets.deleteUserPreset ("Concurrent");
}

} // namespace
} // namespace cindral
