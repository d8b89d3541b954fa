#!/usr/bin/env bash
# The instrumented runs, each in its own build folder (CMakePresets.json, clang):
#   build/tsan  ThreadSanitizer over the whole in-process test suite (message-thread edits during
#               playback, the host torture, the update worker among them);
#   build/asan  AddressSanitizer + UndefinedBehaviorSanitizer: the editor's lifetime test (a hundred
#               openings and closings during playback) with LeakSanitizer on, and the libFuzzer
#               targets for the state blob, a user preset file and the update feed, each run from
#               its seed corpus in tests/fuzz/corpus.
# Usage: tools/run-sanitizers.sh [seconds per fuzzer, default 5]
# New fuzz inputs go to build/asan/fuzz-corpus, never into the repository; a crashing input is
# kept in build/asan/fuzz-findings. Undefined behaviour inside JUCE itself is suppressed as listed
# in tests/fuzz/ubsan.supp. Exits non-zero on any sanitizer report or fuzz finding.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${1:-5}
fuzzers=(state_blob user_preset update_feed)
jobs=$(nproc)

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
cmake --build build/asan --parallel "$jobs" --target cindral_lifetime_tests "${fuzzers[@]/#/cindral_fuzz_}"

lifetime_log=build/asan/lifetime-tests.log
status=0
HOME="$home" XDG_CONFIG_HOME="$home/.config" ASAN_OPTIONS="detect_leaks=1" \
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan.supp" \
    xvfb-run -a build/asan/tests/cindral_lifetime_tests --gtest_color=no >"$lifetime_log" 2>&1 || status=$?
grep -E '^\[ lifetime' "$lifetime_log" || true
echo "asan lifetime: exit status $status ($(grep -E '^\[  PASSED  \]|^\[  FAILED  \]' "$lifetime_log" | head -1))"
if [ "$status" -ne 0 ]; then
    grep -A40 -E 'ERROR: (Address|Leak)Sanitizer|runtime error' "$lifetime_log" | head -120 || tail -60 "$lifetime_log"
    exit 1
fi

for name in "${fuzzers[@]}"; do
    corpus=build/asan/fuzz-corpus/$name
    findings=build/asan/fuzz-findings/$name
    log=build/asan/fuzz-$name.log
    mkdir -p "$corpus" "$findings"
    status=0
    UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan.supp" \
    "build/asan/tests/fuzz/cindral_fuzz_$name" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $name: ${runs:-0} executions in ${fuzz_seconds} s, exit status $status"
    if [ "$status" -ne 0 ]; then
        tail -40 "$log"
        exit 1
    fi
done
