#!/usr/bin/env bash
# Builds the static, position-independent libjpeg that the Linux builds link into the plug-ins
# and the Standalone, into build/linux-deps. The shared library's name is not the same on every
# distribution (libjpeg.so.62 on Debian and Fedora, libjpeg.so.8 on Arch and Ubuntu's default),
# and Debian's own static libjpeg is not built for shared objects. Made from Debian's source of
# the libjpeg whose headers the build compiles against (tools/fetch-debian-source.sh).
# Idempotent: quiet when the library is present.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=$PWD/build/linux-deps
[ -f "$prefix/lib/libjpeg.a" ] && exit 0

echo "Building a static libjpeg for the Linux builds into $prefix"
work=$prefix/src
rm -rf "$work"
mkdir -p "$work" "$prefix/lib"
bash tools/fetch-debian-source.sh "$work" libjpeg-turbo

jpeg_src=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*')
cmake -S "$jpeg_src" -B "$work/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$work/jpeg-build" --target jpeg-static >/dev/null
cp "$work/jpeg-build/libjpeg.a" "$prefix/lib/"
rm -rf "$work"
