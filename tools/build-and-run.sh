#!/usr/bin/env bash
# Installs what is missing, builds the plug-in in all its formats, installs the VST3 and LV2
# bundles for the current user, and renders the demo through the installed VST3.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build_dir=build/release
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDRAL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" \
    --target Cindral_VST3 Cindral_LV2 Cindral_Standalone cindral-render

artefacts="$build_dir/Cindral_artefacts/Release"
install_bundle() {
    local bundle=$1 destination=$2
    mkdir -p "$destination"
    rm -rf "$destination/$(basename "$bundle")"
    cp -R "$bundle" "$destination/"
    echo "installed $destination/$(basename "$bundle")"
}
install_bundle "$artefacts/VST3/The Cindral.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/The Cindral.lv2" "$HOME/.lv2"
echo "standalone app: $artefacts/Standalone/The Cindral"

demo="$build_dir/demo/the-cindral-demo.wav"
"$build_dir/tools/render/cindral-render" --plugin "$HOME/.vst3/The Cindral.vst3" "$@" "$demo"
