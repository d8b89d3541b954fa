#!/usr/bin/env bash
# Photographs the editor of the built VST3 at 1x, as a host shows it, for the README:
# docs/the-cindral.png. Builds the release plug-in and render tool first if needed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
bash tools/apt-install.sh xvfb xauth

build_dir=build/release
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDRAL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target Cindral_VST3 cindral-render

# The editor's settings file and presets stay out of the user's home.
scratch_home=$(mktemp -d)
trap 'rm -rf "$scratch_home"' EXIT

mkdir -p docs
HOME=$scratch_home xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$build_dir/tools/render/cindral-render" --screenshot docs/the-cindral.png --scale 1 --preset "Well Done"
