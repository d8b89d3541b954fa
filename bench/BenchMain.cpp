// The timed suite: every engine case, instantiation and prepareToPlay, then a summary of
// ns per frame, % of one core and the budget ratios, all taken from this one run.

#include "EditorCases.h"
#include "EngineCases.h"
#include "PanelCases.h"
#include "HeroCases.h"

#include "plugin/CindralProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

#include <unistd.h>

namespace cindral::bench
{

namespace
{
    // Measured in audio, not wall time: at 512 frames a round, warmUp plays 94 rounds to cover
    // 48000 frames, and at the silence case's 8192 it plays 6.
    constexpr double kWarmUpSeconds = 1.0;
    // 1e9 / 48000 is about 20833 ns, the time one frame lasts, so a case at that cost would keep
    // one core fully busy.
    constexpr double kNanosecondsPerFrameOfOneCore = 1.0e9 / kSampleRate;

    // The OverX targets are plain ratios of two figures from the same run, which lets them hold
    // across machines better than absolute times do.
    constexpr double kDefaultOverFloorTarget = 1.15;
    constexpr double kDefaultOverPeerTarget = 1.0;
    constexpr double kEverythingCorePercentTarget = 3.0;
    constexpr double kSilenceOverDefaultTarget = 1.05;
    constexpr double kInstantiationMillisecondsTarget = 30.0;
    constexpr double kEditorOpenMillisecondsTarget = 150.0;
    constexpr double kEditorPlayingCorePercentTarget = 3.0;

    // ReportRuns recognises an engine case by the presence of this counter, so a benchmark that
    // sets it is reported in ns per frame.
    const char* const kFramesPerIteration = "frames";

    double corePercent (double nanosecondsPerFrame)
    {
        // For example, 625 ns per frame is 3 % of one core.
        return 100.0 * nanosecondsPerFrame / kNanosecondsPerFrameOfOneCore;
    }

    // The library may call this several times while it settles on an iteration count, and each
    // call builds and warms up a fresh case.
    void runEngineCase (benchmark::State& state, const std::string& name)
    {
        std::unique_ptr<EngineCase> engineCase;
        try
        {
            // The names come from engineCaseNames, the same table makeEngineCase searches, so the
            // nullptr it returns for an unknown name does not arise here.
            engineCase = makeEngineCase (name);
        }
        catch (const std::runtime_error& unavailable)
        {
            // Marks only this case as failed and lets the rest of the suite run. ReportRuns then
            // leaves it out of the budget, along with any ratio that needs it.
            state.SkipWithError (("skipped: " + std::string (unavailable.what())).c_str());
            return;
        }

        engineCase->warmUp (kWarmUpSeconds);
        // Asked once, before the loop, to keep the virtual call out of the timing.
        const auto setsUp = engineCase->setsUpRounds();

        for (auto _ : state)
        {
            // Pausing and resuming the timer has a cost of its own, so cases without a set-up do
            // not pay it.
            if (setsUp)
            {
                state.PauseTiming();
                engineCase->setUpRound();
                state.ResumeTiming();
            }
            engineCase->runRound();
        }

        // A plain counter, neither a rate nor an average: it holds the frames of one iteration,
        // matching the per-iteration CPU time it later divides.
        state.counters[kFramesPerIteration] = engineCase->framesPerRound();
    }

    void instantiate (benchmark::State& state)
    {
        for (auto _ : state)
        {
            // Scoped to the iteration, so the destructor is timed along with the constructor.
            CindralProcessor processor;
            benchmark::DoNotOptimize (&processor);
        }
    }

    void prepareToPlay (benchmark::State& state)
    {
        // One processor serves all iterations, so after the first one the figure is the cost of
        // preparing a processor that is already prepared.
        CindralProcessor processor;
        for (auto _ : state)
            processor.prepareToPlay (kSampleRate, kBlockSize);
    }

    /** The first processor in a process also builds what every instance shares (the factory
        bank, the update check's state): what a host scanning plug-ins waits for. */
    double firstInstanceMilliseconds()
    {
        const auto start = std::chrono::steady_clock::now();
        {
            // The inner scope ends the processor's life before the clock is read again, so
            // destruction counts here as it does in the instantiate benchmark.
            CindralProcessor processor;
        }
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    void registerBenchmarks()
    {
        for (const auto& name : engineCaseNames())
            benchmark::RegisterBenchmark (name.c_str(), runEngineCase, name)->Unit (benchmark::kMicrosecond);

        // Wall-clock time decides the iteration count here, matching the real time ReportRuns
        // takes for cases without a frame or tick counter.
        benchmark::RegisterBenchmark ("instantiate", instantiate)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("prepareToPlay", prepareToPlay)->Unit (benchmark::kMillisecond)->UseRealTime();
        registerPanelBenchmarks();
        registerHeroBenchmarks();
        registerEditorBenchmarks();
    }

    /** The console report, followed by the budget: each case's best repetition (shared
        machines only ever make a run slower) and the ratios against the targets. */
    class BudgetReporter : public benchmark::ConsoleReporter
    {
    public:
        // Colour codes are written only to a terminal, so redirected output stays plain text.
        explicit BudgetReporter (double firstInstanceMs)
            : ConsoleReporter (isatty (fileno (stdout)) != 0 ? OO_ColorTabular : OO_Tabular),
              firstInstanceMilliseconds (firstInstanceMs)
        {
        }

        void ReportRuns (const std::vector<Run>& runs) override
        {
            // Repetitions are shown one by one; the budget below takes the best of them.
            std::vector<Run> repetitions;
            // With repetitions the library also passes aggregates such as mean and standard
            // deviation; taken as runs, a small deviation would win as the best time.
            std::copy_if (runs.begin(), runs.end(), std::back_inserter (repetitions),
                          [] (const Run& run) { return run.run_type == Run::RT_Iteration; });
            ConsoleReporter::ReportRuns (repetitions);

            for (const auto& run : repetitions)
            {
                if (run.error_occurred)
                    continue;

                // The function name alone, without suffixes such as the real-time marker, so that
                // figure can look up "instantiate" as registered.
                const auto name = run.run_name.function_name;
                const auto frames = run.counters.find (kFramesPerIteration);
                const auto ticks = run.counters.find (kTicksPerSecondCounter);
                // The adjusted time is per iteration in the benchmark's own unit. An engine case
                // at 102.4 microseconds becomes 0.0001024 s, and over 512 frames that is 200 ns
                // per frame.
                const auto cpuSeconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);

                // Engine cases report CPU ns per frame, editor frames CPU time per second of
                // wall time as % of one core, everything else wall-clock time.
                const auto figure = frames != run.counters.end() ? cpuSeconds * 1.0e9 / frames->second.value
                                    : ticks != run.counters.end() ? 100.0 * cpuSeconds * ticks->second.value
                                                                   : run.GetAdjustedRealTime();
                // Looked up with find because best[name] would insert 0.0 for a new case, and that
                // zero would win every later minimum.
                const auto known = best.find (name);
                best[name] = known == best.end() ? figure : std::min (known->second, figure);

                // Each repetition overwrites the last one's pixels. A case that sets the pixel
                // counter must set the share too, since at() throws on a missing key.
                if (const auto pixels = run.counters.find (kRepaintedPixelsCounter); pixels != run.counters.end())
                    repaintedPixels[name] = { pixels->second.value, run.counters.at (kRepaintedShareCounter).value };
            }
        }

        void Finalize() override
        {
            ConsoleReporter::Finalize();

            std::printf ("\nBudget at 48 kHz stereo, 512-sample blocks (best repetition, CPU time)\n");
            std::printf ("%-20s %10s %14s\n", "case", "ns/frame", "% of one core");
            // Follows the case table's order rather than the map's alphabetical one, and passes
            // over cases that were filtered out or skipped.
            for (const auto& name : engineCaseNames())
                if (const auto nanoseconds = figure (name))
                    std::printf ("%-20s %10.1f %14.3f\n", name.c_str(), *nanoseconds, corePercent (*nanoseconds));

            std::printf ("\n%-36s %8s %12s\n", "figure", "measured", "target");
            printRatio ("default/4x over floor/4x", "default/4x", "floor/4x", kDefaultOverFloorTarget);
            printRatio ("default/2x over peer/calf-saturator", "default/2x", "peer/calf-saturator", kDefaultOverPeerTarget);
            if (const auto everything = figure ("everything/8x"))
                printFigure ("everything/8x % of one core", corePercent (*everything), kEverythingCorePercentTarget, true);
            printRatio ("silence/4x over default/4x", "silence/4x", "default/4x", kSilenceOverDefaultTarget);
            // Measured before the benchmarks, so it is printed whatever filter the run was given.
            // The limit is exclusive: exactly 30 ms counts as missed.
            printFigure ("first instance in the process (ms)", firstInstanceMilliseconds, kInstantiationMillisecondsTarget, false);
            if (const auto milliseconds = figure ("instantiate"))
                printFigure ("instantiate (ms)", *milliseconds, kInstantiationMillisecondsTarget, false);
            if (const auto milliseconds = figure ("prepareToPlay"))
                std::printf ("%-36s %8.2f\n", "prepareToPlay at 48 kHz (ms)", *milliseconds);

            printEditorBudget();
        }

    private:
        void printEditorBudget() const
        {
            std::printf ("\nEditor, software-rendered at the window's pixel size (best repetition)\n");
            std::printf ("%-36s %8s %12s\n", "figure", "measured", "target");
            // These strings must match the scale part of the names registerEditorBenchmarks builds
            // with one decimal; a scale that differs finds no figure and its rows vanish silently.
            for (const auto* scale : { "1.4", "2.0" })
            {
                const std::string at (scale);
                if (const auto milliseconds = figure ("editorOpen/" + at + "/first"))
                    printFigure (("open at " + at + ", first (ms)").c_str(), *milliseconds, kEditorOpenMillisecondsTarget, true);
                if (const auto milliseconds = figure ("editorOpen/" + at + "/again"))
                    printFigure (("open at " + at + ", again (ms)").c_str(), *milliseconds, kEditorOpenMillisecondsTarget, true);
                if (const auto percent = figure ("editorFrame/" + at + "/playing"))
                {
                    // Only this scale has a playing target; the other is printed for information.
                    if (at == "1.4")
                        printFigure (("playing at " + at + " (% of one core)").c_str(), *percent, kEditorPlayingCorePercentTarget, true);
                    else
                        std::printf ("%-36s %8.3f\n", ("playing at " + at + " (% of one core)").c_str(), *percent);
                }
                if (const auto percent = figure ("editorFrame/" + at + "/silence"))
                    std::printf ("%-36s %8.3f\n", ("silence at " + at + " (% of one core)").c_str(), *percent);
            }

            std::printf ("\n%-36s %12s %10s\n", "repainted per tick", "pixels", "% window");
            for (const auto& [name, repaint] : repaintedPixels)
                std::printf ("%-36s %12.0f %10.2f\n", name.c_str(), repaint.first, repaint.second);
        }

        // Empty when the case has no successful run, which callers take as a reason to omit the
        // row.
        std::optional<double> figure (const std::string& name) const
        {
            const auto found = best.find (name);
            return found != best.end() ? std::optional<double> (found->second) : std::nullopt;
        }

        void printRatio (const char* label, const std::string& numerator, const std::string& denominator, double target) const
        {
            const auto top = figure (numerator);
            const auto bottom = figure (denominator);
            // With default at 220 and floor at 200 ns the ratio is 1.10, which meets 1.15. A
            // missing or zero denominator prints nothing.
            if (top && bottom && *bottom > 0.0)
                printFigure (label, *top / *bottom, target, true);
        }

        static void printFigure (const char* label, double measured, double target, bool targetIncluded)
        {
            // A miss changes only the printed word; the exit code of main does not depend on it.
            const auto met = targetIncluded ? measured <= target : measured < target;
            std::printf ("%-36s %8.3f %6s %5.2f  %s\n", label, measured, targetIncluded ? "<=" : "<", target,
                         met ? "met" : "MISSED");
        }

        // The unit depends on the case: ns per frame, % of one core, or wall time in the unit the
        // benchmark was registered with.
        std::map<std::string, double> best;
        std::map<std::string, std::pair<double, double>> repaintedPixels; // pixels per tick, % of the window
        double firstInstanceMilliseconds;
    };
}

} // namespace cindral::bench

int main (int argc, char** argv)
{
    // Declared first so that JUCE outlives everything built below, the processors included.
    juce::ScopedJuceInitialiser_GUI juce;

    cindral::bench::registerBenchmarks();
    // Removes the flags the library knows from argv; whatever is left is reported as unrecognised
    // and ends the program before anything is measured.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    // The argument is evaluated before the benchmarks run. Their cases build processors too, and
    // after one of those the shared parts would already exist.
    cindral::bench::BudgetReporter reporter (cindral::bench::firstInstanceMilliseconds());
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
