#!/usr/bin/env bash
# The LV2 editor in a host that embeds X11 plug-in windows: Debian's jalv with its GTK 3
# front-end (through suil), on a private JACK server with the dummy driver.
#
# Passes when jalv embeds a window of the plug-in's own, shown, and shaped like the editor's
# canvas (1200 x 748, so never the generic editor JUCE falls back to), showing at scale 1 what
# the editor's reference image shows (judged region by region), the plug-in has told jalv
# the value of every parameter (jalv asks for them all as its UI starts; its event dump shows
# what passes) and tells it again after a factory preset picked from jalv's Presets menu, and
# jalv then closes the plug-in and its editor and exits cleanly with no JUCE assertion logged
# on the way.
#
# Usage: jalv-editor.sh <the built .lv2 bundle> <plug-in URI> <cindral_compare_screenshot>
#                       <the editor's 1x reference image> <where to write the screenshot>
# Needs an X display; run under xvfb-run when there is none.
set -euo pipefail

lv2_path=$(dirname "$(realpath "$1")")  # lilv takes only absolute folders
uri=$2
compare=$3
reference=$4
screenshot=$5
open_timeout=30

source "$(dirname "$0")/dummy-jack.sh"

fail() {
    echo "FAILED: $*"
    echo "--- jalv's output:"
    cat "$work/jalv.log" 2>/dev/null || true
    exit 1
}

start_dummy_jack cindral-jalv -p 512

# The user last closed the editor at scale 1, where it is compared with the reference image.
settings="$work/.config/Kelvane Dezizuvediv/The Cindral"
mkdir -p "$settings"
echo '<CindralInterface scale="1.0"/>' >"$settings/interface.xml"

HOME="$work" XDG_CONFIG_HOME="$work/.config" LV2_PATH="$lv2_path" \
    stdbuf -oL jalv.gtk3 -d "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!

# jalv's toplevel, found by its window title, holds suil's socket; the plug-in's own window is
# the one inside it that another X client made (X hands each client its own range of ids).
plugin_window() {
    local top= line id
    while IFS= read -r line; do
        if [ -z "$top" ]; then
            [[ $line == *'"The Cindral": ("jalv.gtk3"'* ]] && top=$(awk '{ print $1 }' <<<"$line")
            continue
        fi
        [[ $line =~ ^\ {5}0x ]] && return  # the toplevel's next sibling: nothing found inside
        id=$(awk '{ print $1 }' <<<"$line")
        [[ $id == 0x* ]] && (( (id >> 21) != (top >> 21) )) && { echo "$id"; return; }
    done < <(xwininfo -root -tree 2>/dev/null)
}

window=
for _ in $(seq $((open_timeout * 5))); do
    kill -0 "$jalv_pid" 2>/dev/null || fail "jalv ended before its editor opened"
    window=$(plugin_window)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || fail "no plug-in window inside jalv's within $open_timeout s"
id=$window

# The editor may still be settling its size; wait until it holds still.
info= previous=
for _ in $(seq 20); do
    info=$(xwininfo -id "$id")
    [ "$info" = "$previous" ] && break
    previous=$info
    sleep 0.5
done
width=$(awk '/^  Width:/ { print $2 }' <<<"$info")
height=$(awk '/^  Height:/ { print $2 }' <<<"$info")
state=$(awk -F': ' '/Map State/ { print $2 }' <<<"$info")
echo "plug-in window $id: ${width} x ${height}, $state"

[ "$state" = "IsViewable" ] || fail "the plug-in's window is not shown ($state)"

# At scale 1 the editor must show what the reference shows: the default patch, the mascot
# warmed to it (a second and a half, as in the reference).
if [ "$width" -eq 1200 ]; then
    sleep 1.5
    info=$(xwininfo -id "$id")
    x=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
    mkdir -p "$(dirname "$screenshot")"
    "$compare" "$x" "$y" "$reference" "$screenshot" || fail "the editor in jalv does not look like the reference"
else
    fail "the editor opened at ${width} px wide, not at the scale 1 it was last closed at"
fi
[ "$width" -ge 900 ] || fail "the plug-in's window is ${width} px wide, narrower than the editor's smallest"
# 1200 x 748 within a pixel of rounding either way.
awk -v w="$width" -v h="$height" 'BEGIN { exit ! (w * 748 >= (h - 1) * 1200 && w * 748 <= (h + 1) * 1200) }' \
    || fail "a ${width} x ${height} window is not the editor's canvas"

# What the plug-in told jalv from line $1 of the dump on: each patch:Set's property and value,
# in order. jalv hands them to its UI, and dumps them, a few at a time.
reported_values() {
    tail -n +"$1" "$work/jalv.log" | awk '/^## Plugin => UI/ { fromPlugin = 1; next } /^## / { fromPlugin = 0 }
        fromPlugin && /patch:property/ { property = $2 } fromPlugin && /patch:value/ { print property, $2 }'
}
reported_parameters() {
    reported_values "$1" | awk '{ print $1 }' | sort -u | wc -l
}
# The last value reported for each parameter from line $1 on, as "property value", sorted.
last_values() {
    reported_values "$1" | awk '{ gsub (/"|\^\^xsd:.*/, "", $2); value[$1] = $2 }
                                END { for (p in value) print p, value[p] }' | sort
}

# Every parameter's value, each in a patch:Set (37 parameters), from line $1 of the dump on.
expect_every_value_from() {
    local reported=0
    for _ in $(seq 50); do
        reported=$(reported_parameters "$1")
        [ "$reported" -ge 37 ] && break
        sleep 0.2
    done
    [ "$reported" -ge 37 ] || fail "$2: the plug-in reported the values of $reported parameters, not all 37"
    echo "$2: the plug-in reported the values of $reported parameters"
}
expect_every_value_from 1 "at start-up"
last_values 1 >"$work/start-up-values"

# A factory preset from jalv's own Presets menu (the second in its menu bar, at the window's
# top left; jalv lists the presets in no fixed order, so which one varies): the host restores
# the preset's state, and the plug-in reports every value again, some of them new.
mark=$(($(wc -l <"$work/jalv.log") + 1))
xdotool mousemove 70 12 click 1
sleep 1
xdotool key Down Down Down Down Down Return
expect_every_value_from "$mark" "after a preset from the host's menu"
last_values "$mark" >"$work/preset-values"
moved=$(join "$work/start-up-values" "$work/preset-values" \
            | awk '{ d = $2 - $3; if (d < 0) d = -d; if (d > 0.001 * (($2 < 0 ? -$2 : $2) + 1)) print $1 }' | wc -l)
[ "$moved" -gt 0 ] || fail "every value reported after the preset is the one reported at start-up"
echo "the preset moved $moved of the values jalv had from start-up"

# jalv closes on SIGINT as on its window's close: plug-in UI freed, plug-in deactivated.
kill -INT "$jalv_pid"
status=0
for _ in $(seq 100); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$jalv_pid" 2>/dev/null && fail "jalv did not exit within 10 s of being asked"
wait "$jalv_pid" || status=$?
jalv_pid=
[ "$status" -eq 0 ] || fail "jalv exited with status $status"
if grep -q "JUCE Assertion failure" "$work/jalv.log"; then
    fail "JUCE asserted inside jalv"
fi

echo "jalv opened the editor at ${width} x ${height} and closed cleanly"
