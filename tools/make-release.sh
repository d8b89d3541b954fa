#!/usr/bin/env bash
# Makes a release in dist/: the Windows installer and zip, the Linux .deb and archive, the update
# feed (latest.json) and SHA256SUMS over them all. Installs what is missing first. Every file
# carries the version from CMakeLists.txt, and its time stamps the commit's time, so two runs
# from the same commit give the same bytes (see the README's Install section for the exception).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup-release.sh

version=$(sed -n 's/^project(Cindral VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
[ -z "$(git status --porcelain --untracked-files=no)" ] \
    || echo "Note: the working tree has uncommitted changes; the release is built from them."

linux_build=build/release
cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDRAL_BUILD_TESTS=OFF >/dev/null
cmake --build "$linux_build" --parallel "$(nproc)" --target Cindral_VST3 Cindral_LV2 Cindral_Standalone
windows_build=build/windows
bash tools/build-windows.sh "$windows_build"

rm -rf dist
mkdir dist
bash tools/release/package-linux.sh "$linux_build/Cindral_artefacts/Release" "$version" dist >/dev/null
bash tools/release/package-windows.sh "$windows_build/Cindral_artefacts/Release" "$version" dist >/dev/null
cp "$linux_build/latest.json" dist/latest.json
(cd dist && sha256sum -- * > SHA256SUMS)
find dist -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

echo "The Cindral $version:"
(cd dist && ls -l --time-style=+ -- * | awk '{ print "  " $NF "  (" $5 " bytes)" }')
