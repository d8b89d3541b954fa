// The editor as a host shows it: the built VST3, loaded by JUCE's VST3 hosting, opens its editor
// in a real window on the X server, so every figure includes what the software-peer cases of
// cindral_bench leave out: JUCE's X11 peer (its image of the window and the copy to the server),
// the host-side embedding window, and the first decode of the artwork from disk.
//
//     cindral_bench_window [SECONDS]    measures each CPU figure over SECONDS (default 3)
//
// Run it on an X server with nothing else running (tools/run-benchmarks.sh uses xvfb-run at
// 1920 x 1080). Open times run from the host asking for the editor to the first frame on the
// screen; CPU is the message thread's own time (where the editor ticks and paints) as % of one
// core, while an audio thread plays the plug-in in real time.

#include "EditorWindow.h"
#include "ScreenCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace
{
    constexpr double kSampleRate = 48000.0;
    constexpr int kBlockSize = 512;
    constexpr int kNumChannels = 2;

    constexpr double kOpenMillisecondsTarget = 150.0;
    constexpr double kPlayingCorePercentTarget = 3.0;
    constexpr double kColdSilenceCorePercentTarget = 0.5;
    constexpr double kDefaultMeasuredSeconds = 3.0;
    constexpr int kOvenCoolingMilliseconds = 4000;
    constexpr int kWindowSettlingMilliseconds = 500;
    constexpr int kFirstFrameTimeoutMilliseconds = 10000;

    using Clock = std::chrono::steady_clock;

    double millisecondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    double messageThreadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadBuiltPlugin()
    {
        const auto bundle = juce::File (CINDRAL_VST3_BINARY_DIR).getParentDirectory().getParentDirectory();
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        if (found.isEmpty())
            throw juce::String ("no VST3 plug-in in '" + bundle.getFullPathName() + "'");

        juce::String error;
        auto plugin = format.createInstanceFromDescription (*found[0], kSampleRate, kBlockSize, error);
        if (plugin == nullptr)
            throw juce::String ("cannot load the plug-in: " + error);
        return plugin;
    }

    /** Plays the plug-in block by block at the pace of a real audio device: two gliding tones,
        or silence. */
    class RealTimePlayer : private juce::Thread
    {
    public:
        explicit RealTimePlayer (juce::AudioPluginInstance& pluginToPlay) : juce::Thread ("audio"), plugin (pluginToPlay)
        {
            startThread (juce::Thread::Priority::highest);
        }

        ~RealTimePlayer() override { stopThread (1000); }

        void setSilent (bool shouldBeSilent) noexcept { silent = shouldBeSilent; }

    private:
        void run() override
        {
            juce::AudioBuffer<float> buffer (kNumChannels, kBlockSize);
            juce::MidiBuffer midi;
            const auto blockDuration = std::chrono::duration_cast<Clock::duration> (
                std::chrono::duration<double> (kBlockSize / kSampleRate));

            for (auto due = Clock::now(); ! threadShouldExit(); due += blockDuration)
            {
                std::this_thread::sleep_until (due);
                fill (buffer);
                plugin.processBlock (buffer, midi);
            }
        }

        /** Two tones an octave and a fifth apart gliding up and down over four seconds. */
        void fill (juce::AudioBuffer<float>& buffer) noexcept
        {
            if (silent)
            {
                buffer.clear();
                return;
            }

            for (int i = 0; i < kBlockSize; ++i, ++sampleIndex)
            {
                const auto t = (double) sampleIndex / kSampleRate;
                const auto glide = 110.0 * std::pow (4.0, 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / 2.0));
                lowPhase += juce::MathConstants<double>::twoPi * glide / kSampleRate;
                highPhase += juce::MathConstants<double>::twoPi * glide * 3.0 / kSampleRate;
                const auto sample = (float) (0.25 * std::sin (lowPhase) + 0.12 * std::sin (highPhase));
                for (int ch = 0; ch < kNumChannels; ++ch)
                    buffer.setSample (ch, i, sample);
            }
        }

        juce::AudioPluginInstance& plugin;
        std::atomic<bool> silent { false };
        juce::int64 sampleIndex = 0;
        double lowPhase = 0.0, highPhase = 0.0;
    };

    /** True once the screen shows a component's first frame: a band across its middle is drawn
        (a window is black until it paints). */
    bool showsFirstFrame (const juce::Component& component)
    {
        const auto bounds = component.getScreenBounds();
        const auto band = cindral::tools::captureScreenArea (bounds.withTrimmedTop (bounds.getHeight() / 2).withHeight (4));
        int drawn = 0;
        for (int y = 0; y < band.getHeight(); ++y)
            for (int x = 0; x < band.getWidth(); ++x)
                drawn += band.getPixelAt (x, y).getARGB() & 0x00ffffff ? 1 : 0;
        return drawn * 10 >= band.getWidth() * band.getHeight() * 9;
    }

    /** The time from `start` until the component's first frame is on the screen. */
    double millisecondsToFirstFrame (Clock::time_point start, const juce::Component& component)
    {
        while (! showsFirstFrame (component))
        {
            if (millisecondsSince (start) > kFirstFrameTimeoutMilliseconds)
                throw juce::String ("the window showed nothing on the screen");
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        return millisecondsSince (start);
    }

    /** Opens the editor; returns the time to its first frame on the screen. */
    double openAndWaitForFirstFrame (juce::AudioPluginInstance& plugin, std::unique_ptr<cindral::tools::EditorWindow>& window)
    {
        const auto start = Clock::now();
        window = std::make_unique<cindral::tools::EditorWindow> (plugin);
        return millisecondsToFirstFrame (start, window->getEditor());
    }

    /** What any window of the editor's size costs the host: it fills itself with one colour. */
    struct EmptyWindow : juce::Component
    {
        EmptyWindow() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }
    };

    /** The message thread's CPU time over `seconds` of its message loop, as % of one core. The
        loop waits for events as a host's does: JUCE's runDispatchLoopUntil would instead wake
        every millisecond to look at the clock, and that polling would be measured too. A timer
        of our own wakes it now and then, so the time is up even if nothing else happens. */
    double messageThreadCorePercent (double seconds)
    {
        struct Wakeup : juce::Timer
        {
            void timerCallback() override {}
        } wakeup;
        wakeup.startTimer (100);

        const auto start = Clock::now();
        const auto cpuStart = messageThreadCpuSeconds();
        while (millisecondsSince (start) < seconds * 1000.0)
            juce::dispatchNextMessageOnSystemQueue (false);
        return 100.0 * (messageThreadCpuSeconds() - cpuStart) / (millisecondsSince (start) / 1000.0);
    }

    void setZovaz (juce::AudioPluginInstance& plugin, float normalisedValue)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (32) == "ZOVAZ")
                parameter->setValueNotifyingHost (normalisedValue);
    }

    /** A figure shown beside those with a target, for comparison. */
    void printMeasure (const char* label, double measured)
    {
        std::printf ("%-40s %8.2f\n", label, measured);
    }

    void printFigure (const char* label, double measured, double target)
    {
        std::printf ("%-40s %8.2f  <= %6.2f  %s\n", label, measured, target, measured <= target ? "met" : "MISSED");
    }
}

int main (int argc, char** argv)
{
    const auto seconds = argc > 1 ? std::atof (argv[1]) : kDefaultMeasuredSeconds;
    if (argc > 2 || ! (seconds > 0.0))
    {
        std::fprintf (stderr, "usage: cindral_bench_window [SECONDS]\n");
        return 2;
    }

    cindral::tools::tolerateHarmlessXErrors();
    juce::ScopedJuceInitialiser_GUI juce;

    try
    {
        auto plugin = loadBuiltPlugin();
        plugin->enableAllBuses();
        plugin->prepareToPlay (kSampleRate, kBlockSize);
        RealTimePlayer player (*plugin);

        std::unique_ptr<cindral::tools::EditorWindow> window;
        const auto firstOpen = openAndWaitForFirstFrame (*plugin, window);
        const auto scale = (float) window->getEditor().getWidth() / 1200.0f;
        const auto playing = messageThreadCorePercent (seconds);

        player.setSilent (true);
        const auto warmSilence = messageThreadCorePercent (seconds);
        setZovaz (*plugin, 0.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kOvenCoolingMilliseconds);
        const auto coldSilence = messageThreadCorePercent (seconds);

        window.reset();
        player.setSilent (false);
        const auto againOpen = openAndWaitForFirstFrame (*plugin, window);
        const auto editorSize = window->getEditor().getBounds();
        window.reset();

        // What the host's own window costs without the editor: a window of the editor's size
        // that paints one colour, the plug-in playing silence.
        player.setSilent (true);
        EmptyWindow emptyWindow;
        emptyWindow.setBounds (editorSize);
        const auto emptyWindowStart = Clock::now();
        emptyWindow.addToDesktop (0);
        emptyWindow.setVisible (true);
        const auto emptyWindowOpen = millisecondsToFirstFrame (emptyWindowStart, emptyWindow);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kWindowSettlingMilliseconds);
        const auto emptyWindowSilence = messageThreadCorePercent (seconds);

        std::printf ("\nEditor in a real window on the X server (scale %.2f), from the built VST3\n", scale);
        std::printf ("%-40s %8s  %9s\n", "figure", "measured", "target");
        printFigure ("open, first in the process (ms)", firstOpen, kOpenMillisecondsTarget);
        printFigure ("open again (ms)", againOpen, kOpenMillisecondsTarget);
        printMeasure ("an empty window of its size instead (ms)", emptyWindowOpen);
        printFigure ("playing (% of one core)", playing, kPlayingCorePercentTarget);
        printMeasure ("silence, oven warm (% of one core)", warmSilence);
        printFigure ("silence, oven cold (% of one core)", coldSilence, kColdSilenceCorePercentTarget);
        printMeasure ("an empty window instead (% of one core)", emptyWindowSilence);
    }
    catch (const juce::String& failure)
    {
        std::fprintf (stderr, "cindral_bench_window: %s\n", failure.toRawUTF8());
        return 1;
    }

    return 0;
}
