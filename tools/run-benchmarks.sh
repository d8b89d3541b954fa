#!/usr/bin/env bash
# Builds and runs the engine benchmarks (48 kHz stereo, 512-sample blocks) against the floor the
# design cannot avoid, and prints the budget ratios taken from the same run.
#
#     tools/run-benchmarks.sh [google-benchmark flags]   timed suite (best of 5 interleaved repetitions),
#                                                         then the editor in a real window (xvfb-run)
#     tools/run-benchmarks.sh --instructions [CASE...]    instructions per frame under callgrind
#
# Times on a shared machine are noisy; instruction counts repeat exactly, so decisions about
# the code are made on them and the times show where the budget stands.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-tests.sh

build_dir=build/test
bench_dir=$build_dir/bench
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDRAL_UPDATE_HOST= \
    -DCINDRAL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target cindral_bench cindral_bench_case cindral_bench_window

# A processor scans the user's preset folder when it is built; give it a scratch one.
scratch_home=$(mktemp -d)
trap 'rm -rf "$scratch_home"' EXIT
export HOME=$scratch_home XDG_CONFIG_HOME=$scratch_home/.config

if [ "${1:-}" != "--instructions" ]; then
    # Repetitions interleaved at random, so a burst of load on the shared cores hits every case alike.
    "$bench_dir/cindral_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true "$@"
    # The editor opened from the built VST3 on a private X server of the size the budget names.
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bench_dir/cindral_bench_window"
    exit
fi

shift
command -v valgrind >/dev/null || { echo "valgrind is needed for instruction counts" >&2; exit 1; }
cases=("$@")
[ ${#cases[@]} -gt 0 ] || mapfile -t cases < <("$bench_dir/cindral_bench_case" --list)

# Only runMeasuredRound is collected: construction, warm-up and loud material stay out.
declare -A per_frame
printf '%-20s %22s\n' case "instructions/frame"
for name in "${cases[@]}"; do
    log=$(mktemp)
    report=$(valgrind --tool=callgrind --toggle-collect='*runMeasuredRound*' --callgrind-out-file=/dev/null \
                 "$bench_dir/cindral_bench_case" "$name" 2>"$log")
    collected=$(sed -n 's/.*Collected : *//p' "$log")
    rm -f "$log"
    frames=$(sed -n 's/.* frames=//p' <<<"$report")
    if [ -z "$frames" ]; then
        echo "$report"
        continue
    fi
    per_frame[$name]=$(awk -v c="$collected" -v f="$frames" 'BEGIN { printf "%.0f", c / f }')
    printf '%-20s %22s\n' "$name" "${per_frame[$name]}"
done

# A ratio with its target, when there is one; cases that did not run are left out.
ratio() {
    local top=$1 bottom=$2 target=${3:-}
    [ -n "${per_frame[$top]:-}" ] && [ -n "${per_frame[$bottom]:-}" ] || return 0
    awk -v l="$top over $bottom" -v a="${per_frame[$top]}" -v b="${per_frame[$bottom]}" -v t="$target" \
        'BEGIN { r = a / b; printf "%-44s %8.3f", l, r
                 if (t != "") printf "   <= %.2f  %s", t, (r <= t ? "met" : "MISSED")
                 printf "\n" }'
}
echo
ratio default/4x floor/4x 1.10
ratio default/2x peer/calf-saturator
ratio everything/8x floor/8x
ratio silence/4x default/4x 1.00
