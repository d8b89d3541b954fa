#!/usr/bin/env bash
# The plug-in started and closed again and again in a console LV2 host on JACK: Debian's jalv
# on a private JACK server with the dummy driver. jalv exits as soon as its input ends, and JACK
# then cancels its process thread, possibly while the plug-in is in the middle of a block; the
# host must end cleanly every time, never through std::terminate.
#
# Usage: jalv-start-stop.sh <the built .lv2 bundle> <plug-in URI> [runs]
set -euo pipefail

lv2_path=$(dirname "$(realpath "$1")")  # lilv takes only absolute folders
uri=$2
runs=${3:-20}

source "$(dirname "$0")/dummy-jack.sh"

fail() {
    echo "FAILED: $*"
    exit 1
}

# Cycles 2 ms apart rather than in real time, so that the plug-in is inside a block more often
# when jalv closes.
start_dummy_jack cindral-jalv-cycles -p 256 -w 2000

for run in $(seq "$runs"); do
    log="$work/jalv-$run.log"
    status=0
    HOME="$work" XDG_CONFIG_HOME="$work/.config" LV2_PATH="$lv2_path" \
        timeout -k 5 30 jalv -n "cindral-$run" "$uri" </dev/null >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || grep -q "terminate called" "$log"; then
        echo "--- jalv's output in run $run:"
        cat "$log"
        fail "run $run of $runs ended with status $status"
    fi
done

echo "jalv started and closed the plug-in $runs times, every time cleanly"
