#!/usr/bin/env bash
# Cross-builds the Windows VST3 and its host-level test in build/windows-test and runs them under
# Wine through CTest: the import table check, then the host test (editor included) on a private
# X server, and the release's installer of the bundle in a Wine prefix of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build/windows-test
# The test build never asks the network for updates.
bash tools/build-windows.sh "$build_dir" -DCINDRAL_BUILD_TESTS=ON -DCINDRAL_UPDATE_HOST=
cmake --build "$build_dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target cindral_host_tests

xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" --output-on-failure
