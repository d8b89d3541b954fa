#!/usr/bin/env bash
# Installs what is missing, builds the plug-in and the tests, runs every test through CTest, then
# the sanitizer and fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-tests.sh

build_dir=build/test
# The test build never asks the network for updates.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDRAL_UPDATE_HOST= >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"

# Tests that open windows need an X server; xvfb-run gives them a private one.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" --output-on-failure --timeout 1800

# The Windows VST3, cross-built with mingw-w64 and tested under Wine (build/windows-test).
bash tools/test-windows.sh

# ThreadSanitizer over the threaded tests and a few seconds of each fuzzer (build/tsan, build/asan).
bash tools/run-sanitizers.sh 5
