#include "support/AudioThreadWatch.h"
#include "support/HostTorture.h"
#include "plugin/CindralProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace cindral
{
namespace
{

using test::AudioThreadCounts;
using test::AudioThreadWatch;

TEST (AudioThreadWatch, SeesAllocationsFreesAndLocks)
{
    if (! AudioThreadWatch::isAvailable())
        GTEST_SKIP() << "a sanitizer owns the heap and the locks in this build";

    std::mutex mutex;
    juce::CriticalSection section;
    AudioThreadCounts seen;
    {
        AudioThreadWatch watch;
        // Held in volatile pointers so the compiler cannot drop an allocation and its release.
        std::vector<int>* volatile numbers = new std::vector<int> (100);
        delete numbers;
        void* volatile raw = std::malloc (64);
        std::free (raw);
        const std::lock_guard<std::mutex> guard (mutex);
        const juce::ScopedLock sectionLock (section);
        seen = watch.counts();
    }

    EXPECT_EQ (seen.allocations, 3);
    EXPECT_EQ (seen.frees, 3);
    EXPECT_EQ (seen.locks, 2);

    // A new watch counts its own time only: nothing of what the one before saw, nothing while
    // the code neither allocates nor locks, and still the next allocation.
    AudioThreadWatch next;
    EXPECT_FALSE (next.counts().any());
    void* volatile later = std::malloc (16);
    std::free (later);
    EXPECT_EQ (next.counts().allocations, 1);
    EXPECT_EQ (next.counts().frees, 1);
}

/** Heap calls and locks seen inside processBlock, also in the blocks that outgrow every block
    since the last prepare. */
struct AudioThreadFigures
{
    long long outgrowingBlocks = 0;
    AudioThreadCounts counts;
    std::string firstOffence;

    void add (const AudioThreadCounts& seen, bool outgrows, int numSamples)
    {
        counts.allocations += seen.allocations;
        counts.frees += seen.frees;
        counts.locks += seen.locks;
        outgrowingBlocks += outgrows ? 1 : 0;

        if (seen.any() && firstOffence.empty())
            firstOffence = std::to_string (numSamples) + "-sample block" + (outgrows ? " (outgrowing)" : "") + ": "
                         + std::to_string (seen.allocations) + " allocations, " + std::to_string (seen.frees)
                         + " frees, " + std::to_string (seen.locks) + " locks";
    }

    std::string summary() const
    {
        return std::to_string (counts.allocations) + " allocations, " + std::to_string (counts.frees) + " frees, "
             + std::to_string (counts.locks) + " locks, with " + std::to_string (outgrowingBlocks)
             + " blocks that outgrew every block since prepare";
    }
};

TEST (Torture, HostAbuseGivesFiniteOutputBelowFullScaleWithoutAllocatingOrLocking)
{
    CindralProcessor processor;
    juce::Array<juce::AudioProcessorParameter*> everyParameter (processor.juce::AudioProcessor::getParameters());

    test::TortureSettings settings;
    settings.blocksBeyondPreparedSize = true;

    test::TortureFigures figures;
    AudioThreadFigures audio;
    std::atomic<bool> finished { false };

    // Hosts call processBlock from their own audio thread, while the message thread runs.
    std::thread host ([&]
    {
        figures = test::runTorture (processor, everyParameter, settings,
                                    [&] (juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, bool outgrows)
        {
            AudioThreadCounts seen;
            {
                AudioThreadWatch watch;
                processor.processBlock (block, midi);
                seen = watch.counts();
            }
            audio.add (seen, outgrows, block.getNumSamples());
        });
        finished = true;
    });

    while (! finished)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();

    std::cout << "[ torture  ] in-process: " << figures.summary() << "\n"
              << "[ torture  ] audio thread: " << audio.summary()
              << (AudioThreadWatch::isAvailable() ? "" : " (not counted in a sanitizer build)") << std::endl;

    EXPECT_TRUE (figures.fault.empty()) << figures.fault;
    EXPECT_GE (figures.blocks, settings.blocks);
    EXPECT_TRUE (audio.firstOffence.empty()) << "first at " << audio.firstOffence;
}

} // namespace
} // namespace cindral
