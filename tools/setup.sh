#!/usr/bin/env bash
# Installs what building, installing and rendering need (the render tool reads FLAC and Ogg Vorbis
# with the system's libraries), and builds the static libjpeg the Linux builds link
# (tools/setup-static-jpeg.sh). Idempotent: quiet when all is present.
# What only the tests or the Windows build need is installed by tools/setup-tests.sh and
# tools/setup-windows.sh.
set -euo pipefail

bash "$(dirname "$0")/apt-install.sh" \
    build-essential cmake ninja-build ccache pkg-config \
    juce-modules-source juce-tools \
    libasound2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig1-dev \
    libflac-dev libvorbis-dev \
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev \
    libgl-dev libgtk-3-dev libjpeg-dev libpng-dev zlib1g-dev
bash "$(dirname "$0")/setup-static-jpeg.sh"
