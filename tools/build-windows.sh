#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 with mingw-w64 into build/windows (or the folder given first;
# further arguments go to CMake):
#   build/windows/Cindral_artefacts/Release/VST3/The Cindral.vst3
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-windows.sh

build_dir=${1:-build/windows}
shift $(( $# > 0 ? 1 : 0 ))
cmake -S . -B "$build_dir" -G Ninja --toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_FIND_ROOT_PATH="$PWD/build/windows-deps" -DCMAKE_BUILD_TYPE=Release \
    -DCINDRAL_BUILD_TESTS=OFF -DCINDRAL_BUILD_TOOLS=OFF "$@" >/dev/null
cmake --build "$build_dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target Cindral_VST3
