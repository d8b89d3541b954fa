#!/usr/bin/env bash
# The instrumented runs, each in its own build folder (CMakePresets.json, clang):
#   build/tsan  ThreadSanitizer over the whole in-process test suite (message-thread edits during
#               playback, the host torture, the update worker among them);
#   build/asan  AddressSanitizer + UndefinedBehaviorSanitizer: the editor's lifetime test (a hundred
#               openings and closings during playback) with LeakSanitizer on, and the libFuzzer
#               targets for every reader of outside data (the state blob, a user preset file, the
#               update feed, "interface.xml", the render tool's command line and input audio
#               file), each run from its seed corpus in tests/fuzz/corpus with its dictionary.
# Usage: tools/run-sanitizers.sh [seconds per fuzzer, default 5]
#        tools/run-sanitizers.sh --long [inputs per fuzzer, default 1000000] [at most seconds each]
# --long skips ThreadSanitizer and runs each fuzzer until it has executed that many inputs (or
# the time is up), one fuzzer at a time at the lowest priority, and prints each one's inputs per
# second. FUZZERS="state_blob user_preset" picks the targets.
# New fuzz inputs go to build/asan/fuzz-corpus, never into the repository; a crashing input is
# kept in build/asan/fuzz-findings. Undefined behaviour inside JUCE itself is suppressed as listed
# in tests/fuzz/ubsan.supp, or in tests/fuzz/ubsan-<target>.supp for a target that needs more. Exits non-zero on any sanitizer report or fuzz finding.
set -euo pipefail
cd "$(dirname "$0")/.."

read -r -a fuzzers <<<"${FUZZERS:-state_blob user_preset update_feed interface_settings render_arguments audio_input}"
jobs=$(nproc)

if [ "${1:-}" = "--long" ]; then
    fuzz_limit=(-runs="${2:-1000000}" ${3:+-max_total_time="$3"})
    fuzz_what="${2:-1000000} inputs${3:+ or $3 s}"
    run_fuzzer=(nice -n 19)
else
    fuzz_limit=(-max_total_time="${1:-5}")
    fuzz_what="${1:-5} s"
    run_fuzzer=()
fi

# A smaller quarantine and shorter allocation stacks than ASan's defaults: each input allocates
# little, so a freed block still waits long enough to catch a use after free, and the inputs
# run about a third faster.
export ASAN_OPTIONS="quarantine_size_mb=64:malloc_context_size=10${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan.supp"

fuzz_all() {
    cmake --preset asan >/dev/null
    cmake --build build/asan --parallel "$jobs" --target "${fuzzers[@]/#/cindral_fuzz_}"

    for name in "${fuzzers[@]}"; do
        corpus=build/asan/fuzz-corpus/$name
        findings=build/asan/fuzz-findings/$name
        log=build/asan/fuzz-$name.log
        mkdir -p "$corpus" "$findings"
        status=0
        start=$(date +%s.%N)
        # A target whose reason to suppress more is its own has a file of its own.
        suppressions=tests/fuzz/ubsan-$name.supp
        [ -f "$suppressions" ] || suppressions=tests/fuzz/ubsan.supp
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/$suppressions" \
        "${run_fuzzer[@]}" "build/asan/tests/fuzz/cindral_fuzz_$name" "${fuzz_limit[@]}" -print_final_stats=1 \
            -dict="tests/fuzz/dictionaries/$name.dict" -artifact_prefix="$findings/" \
            "$corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
        seconds=$(echo "$(date +%s.%N) - $start" | bc)
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        printf 'fuzz %s: %s inputs in %.0f s (%.0f per second; limit %s), exit status %s\n' \
            "$name" "${runs:-0}" "$seconds" "$(echo "${runs:-0} / $seconds" | bc -l)" "$fuzz_what" "$status"
        if [ "$status" -ne 0 ]; then
            tail -40 "$log"
            exit 1
        fi
    done
}

if [ "${1:-}" = "--long" ]; then
    fuzz_all
    exit 0
fi

cmake --preset tsan >/dev/null
cmake --build build/tsan --parallel "$jobs" --target cindral_tests

tsan_log=build/tsan/tsan-tests.log
home=$(mktemp -d)
status=0
HOME="$home" XDG_CONFIG_HOME="$home/.config" TSAN_OPTIONS="halt_on_error=0 exitcode=66" \
    xvfb-run -a build/tsan/tests/cindral_tests --gtest_color=no >"$tsan_log" 2>&1 || status=$?
grep -E '^\[ (torture|concurrency)' "$tsan_log" || true
reports=$(grep -c 'WARNING: ThreadSanitizer' "$tsan_log" || true)
echo "tsan: ${reports} reports ($(grep -E '^\[  PASSED  \]|^\[  FAILED  \]' "$tsan_log" | head -1))"
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
    if [ "$reports" -ne 0 ]; then
        grep -A30 'WARNING: ThreadSanitizer' "$tsan_log" | head -120
    else
        tail -60 "$tsan_log"
    fi
    exit 1
fi

cmake --preset asan >/dev/null
cmake --build build/asan --parallel "$jobs" --target cindral_lifetime_tests

lifetime_log=build/asan/lifetime-tests.log
status=0
HOME="$home" XDG_CONFIG_HOME="$home/.config" ASAN_OPTIONS="detect_leaks=1:$ASAN_OPTIONS" \
    xvfb-run -a build/asan/tests/cindral_lifetime_tests --gtest_color=no >"$lifetime_log" 2>&1 || status=$?
echo "asan lifetime: exit status $status ($(grep -E '^\[  PASSED  \]|^\[  FAILED  \]' "$lifetime_log" | head -1))"
if [ "$status" -ne 0 ]; then
    grep -A40 -E 'ERROR: (Address|Leak)Sanitizer|runtime error' "$lifetime_log" | head -120 || tail -60 "$lifetime_log"
    exit 1
fi

fuzz_all
