// Runs one engine case untimed, for counting instructions under callgrind. Only
// runMeasuredRound is collected (tools/run-benchmarks.sh passes it to --toggle-collect), so
// construction, warm-up and the silence case's loud material stay out of the count.
//
//     cindral_bench_case CASE [SECONDS]    plays SECONDS of measured audio (default 0.5), then
//                                          prints "CASE frames=N", or "CASE skipped: why" for a
//                                          case this machine cannot run
//     cindral_bench_case --list            prints the case names

#include "EngineCases.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace
{
    constexpr double kWarmUpSeconds = 0.5;
    constexpr double kDefaultMeasuredSeconds = 0.5;

    [[gnu::noinline]] void runMeasuredRound (cindral::bench::EngineCase& engineCase) noexcept
    {
        engineCase.runRound();
    }

    int usage()
    {
        std::fprintf (stderr, "usage: cindral_bench_case CASE [SECONDS] | --list\n");
        return 2;
    }
}

int main (int argc, char** argv)
{
    using namespace cindral::bench;

    if (argc == 2 && std::string (argv[1]) == "--list")
    {
        for (const auto& name : engineCaseNames())
            std::printf ("%s\n", name.c_str());
        return 0;
    }

    if (argc < 2 || argc > 3)
        return usage();

    const auto seconds = argc == 3 ? std::atof (argv[2]) : kDefaultMeasuredSeconds;
    if (! (seconds > 0.0))
        return usage();

    juce::ScopedJuceInitialiser_GUI juce;

    std::unique_ptr<EngineCase> engineCase;
    try
    {
        engineCase = makeEngineCase (argv[1]);
    }
    catch (const std::runtime_error& unavailable)
    {
        std::printf ("%s skipped: %s\n", argv[1], unavailable.what());
        return 0;
    }

    if (engineCase == nullptr)
    {
        std::fprintf (stderr, "unknown case '%s'; --list prints the cases\n", argv[1]);
        return 2;
    }

    engineCase->warmUp (kWarmUpSeconds);

    const auto rounds = (int) std::ceil (seconds * kSampleRate / engineCase->framesPerRound());
    for (int i = 0; i < rounds; ++i)
    {
        engineCase->setUpRound();
        runMeasuredRound (*engineCase);
    }

    std::printf ("%s frames=%d\n", argv[1], rounds * engineCase->framesPerRound());
    return 0;
}
