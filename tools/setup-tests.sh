#!/usr/bin/env bash
# Installs what the tests need on top of the build: the test frameworks, the LV2 libraries the
# bundle checks read with, the real hosts (Ardour, jalv on JACK), the peer plug-in the benchmarks
# measure against (Calf's saturator), a private X server, the sanitizer runtimes and fuzzer, and
# the Windows cross build with Wine to test it under.
# Idempotent: quiet when all is present.
set -euo pipefail
tools=$(dirname "$0")

bash "$tools/setup.sh"
bash "$tools/apt-install.sh" \
    libgtest-dev libbenchmark-dev \
    lv2-dev liblilv-dev \
    ardour jalv jackd2 x11-utils xdotool calf-plugins \
    xvfb xauth bc \
    clang libclang-rt-14-dev llvm-14 \
    wine wine64
bash "$tools/setup-windows.sh"
# The release's packaging step, which the package tests run, and lilv's command-line tools.
bash "$tools/setup-release.sh"
bash "$tools/apt-install.sh" lilv-utils
