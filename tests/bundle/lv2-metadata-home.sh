#!/usr/bin/env bash
# Building the LV2 bundle runs JUCE's metadata step, which loads the plug-in, makes an instance
# and its editor (with no display) and writes the turtle files. That must leave the user's home
# as it was: here the step runs on a copy of the built plug-in, with HOME an empty folder.
#
# Usage: lv2-metadata-home.sh <the built .lv2 bundle> <juce_lv2_helper>
set -euo pipefail

bundle=$1
helper=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/bundle"
cp "$bundle"/*.so "$work/bundle/"

HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    "$helper" "$(ls "$work"/bundle/*.so)" >"$work/helper.log" 2>&1 \
    || { cat "$work/helper.log"; echo "FAILED: the metadata step failed"; exit 1; }

[ -f "$work/bundle/manifest.ttl" ] || { echo "FAILED: the metadata step wrote no manifest"; exit 1; }

# JUCE's desktop start-up asks the desktop's gsettings tool for the theme, and that tool keeps
# its own cache (.cache/dconf) wherever it runs; everything else must stay out.
left=$(cd "$work/home" && find . -mindepth 1 -not -path ./.cache -not -path './.cache/dconf*')
if [ -n "$left" ]; then
    echo "FAILED: the metadata step wrote into HOME:"
    echo "$left"
    exit 1
fi
echo "the metadata step wrote the turtle files and left HOME empty"
