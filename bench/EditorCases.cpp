#include "EditorCases.h"

#include "support/EditorPlayback.h"
#include "support/SoftwarePeer.h"
#include "ui/editor/CindralEditor.h"
#include "ui/editor/EditorEnvironment.h"
#include "ui/resources/ResourceCache.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace cindral::bench
{

namespace
{
    using test::EditorPlayback;

    constexpr double kTickSeconds = 1.0 / EditorPlayback::kFramesPerSecond;
    // Long enough for the analysers to fill and every tween started by opening to settle.
    constexpr int kSettleTicks = 2 * EditorPlayback::kFramesPerSecond;
    constexpr int kDecodeTimeoutMs = 10000;
    // For the word that decoded artwork is in to reach the editor.
    constexpr int kArrivalMs = 50;

    /** A display large enough that no scale measured here is limited by it. */
    void useLargeDisplay()
    {
        ui::EditorEnvironment::current().mainDisplayArea = [] { return juce::Rectangle<int> (0, 0, 3840, 2160); };
    }

    std::unique_ptr<CindralEditor> openAt (CindralProcessor& processor, float scale)
    {
        processor.editorScale = scale;
        return std::make_unique<CindralEditor> (processor);
    }

    /** Construction and the first full paint. The first open of a session also decodes the
        artwork and builds the glows; later opens find them cached. */
    void openEditor (benchmark::State& state, float scale, bool firstInSession)
    {
        useLargeDisplay();
        CindralProcessor processor;
        std::unique_ptr<CindralEditor> editor;
        std::optional<test::SoftwarePeer> peer;

        if (! firstInSession)
        {
            editor = openAt (processor, scale);
            peer.emplace (*editor);
            peer->paintPending();
        }

        for (auto _ : state)
        {
            state.PauseTiming();
            peer.reset();
            editor.reset();
            // The previous open's artwork still decoding in the background must not share the
            // cores with this one's timing.
            ui::ResourceCache::getInstance().waitForBackgroundDecodes (kDecodeTimeoutMs);
            if (firstInSession)
                ui::ResourceCache::getInstance().clearImagesAndDocuments();
            state.ResumeTiming();

            editor = openAt (processor, scale);
            peer.emplace (*editor);
            benchmark::DoNotOptimize (peer->paintPending());
        }

        peer.reset();
    }

    /** One editor frame per iteration: the clock's tick and the paint of what it asked to
        repaint. The audio of the frame is played outside the timing. */
    void steadyEditor (benchmark::State& state, float scale, EditorPlayback::Signal signal)
    {
        useLargeDisplay();
        CindralProcessor processor;
        EditorPlayback playback (processor, signal);
        const auto editor = openAt (processor, scale);
        test::SoftwarePeer peer (*editor);
        auto& clock = editor->getAnimations();
        // Frames are measured with the sharp artwork in, as a user sees the editor once it has
        // been open a moment: the first paint asks for it where the scale wants it.
        peer.paintPending();
        ui::ResourceCache::getInstance().waitForBackgroundDecodes (kDecodeTimeoutMs);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kArrivalMs);

        for (int tick = 0; tick < kSettleTicks; ++tick)
        {
            playback.playOneFrame();
            clock.tick (kTickSeconds);
            peer.paintPending();
        }

        juce::int64 pixels = 0, ticks = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            playback.playOneFrame();
            state.ResumeTiming();

            clock.tick (kTickSeconds);
            pixels += peer.paintPending();
            ++ticks;
        }

        const auto pixelsPerTick = (double) pixels / (double) juce::jmax ((juce::int64) 1, ticks);
        state.counters[kTicksPerSecondCounter] = EditorPlayback::kFramesPerSecond;
        state.counters[kRepaintedPixelsCounter] = pixelsPerTick;
        state.counters[kRepaintedShareCounter] = 100.0 * pixelsPerTick / (editor->getWidth() * editor->getHeight());
    }

    std::string scaleName (float scale)
    {
        return juce::String (scale, 1).toStdString();
    }
}

void registerEditorBenchmarks()
{
    for (const auto scale : { 1.4f, 2.0f })
        for (const auto first : { true, false })
        {
            const auto name = "editorOpen/" + scaleName (scale) + (first ? "/first" : "/again");
            benchmark::RegisterBenchmark (name.c_str(), openEditor, scale, first)->Unit (benchmark::kMillisecond)->UseRealTime();
        }

    for (const auto scale : { 1.4f, 2.0f })
        for (const auto& [signalName, signal] : { std::pair { "playing", EditorPlayback::Signal::GlidingTones },
                                                   std::pair { "silence", EditorPlayback::Signal::Silence } })
        {
            const auto name = "editorFrame/" + scaleName (scale) + "/" + signalName;
            benchmark::RegisterBenchmark (name.c_str(), steadyEditor, scale, signal)->Unit (benchmark::kMicrosecond);
        }
}

} // namespace cindral::bench
