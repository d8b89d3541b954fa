#!/usr/bin/env bash
# Installs the mingw-w64 toolchain on top of the build's packages and builds static libpng and
# libjpeg for the Windows cross build into build/windows-deps,
# from Debian's own source packages (tools/fetch-debian-source.sh): Debian's JUCE leaves out its
# bundled copies of both, and mingw has no package of them.
# Idempotent: quiet when the libraries are present.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
bash tools/apt-install.sh \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev

prefix=$PWD/build/windows-deps
[ -f "$prefix/lib/libpng16.a" ] && [ -f "$prefix/lib/libjpeg.a" ] && exit 0

echo "Building static libpng and libjpeg for mingw-w64 into $prefix"
work=$prefix/src
rm -rf "$work"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
bash tools/fetch-debian-source.sh "$work" libjpeg-turbo libpng1.6

toolchain=(--toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev
           -DCMAKE_INSTALL_PREFIX="$prefix")

jpeg_src=$(find "$work" -maxdepth 1 -type d -name 'libjpeg-turbo-*')
cmake -S "$jpeg_src" -B "$work/jpeg-build" "${toolchain[@]}" \
    -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$work/jpeg-build" --target jpeg-static >/dev/null
cp "$work/jpeg-build/libjpeg.a" "$prefix/lib/"
cp "$work/jpeg-build/jconfig.h" "$jpeg_src"/{jpeglib.h,jmorecfg.h,jerror.h} "$prefix/include/"
# JUCE reads libjpeg's internal declarations too.
cp "$jpeg_src/jpegint.h" "$prefix/include/"
# JUCE includes jpeglib.h inside its own namespace after the Windows headers, which already define
# "boolean" globally; jconfig.h would then skip its typedef, and JUCE's using-declaration of the
# namespace's "boolean" would find nothing. C++ gets the (identical) typedef in any case.
sed -i 's/^#ifndef __RPCNDR_H__\b.*/#if !defined(__RPCNDR_H__) || defined(__cplusplus)/' "$prefix/include/jconfig.h"
grep -q 'defined(__cplusplus)' "$prefix/include/jconfig.h"

png_src=$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*')
cmake -S "$png_src" -B "$work/png-build" "${toolchain[@]}" \
    -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
cmake --build "$work/png-build" --target png_static >/dev/null
cp "$work/png-build/libpng16.a" "$prefix/lib/"
cp "$png_src"/{png.h,pngconf.h} "$work/png-build/pnglibconf.h" "$prefix/include/"

rm -rf "$work"
