#!/usr/bin/env bash
# The release's Linux packages, made by the release's own packaging step from the built
# artefacts, used as a producer uses them:
# - the .deb, unpacked into a scratch root: lilv finds the LV2 there, JUCE's VST3 hosting (the
#   render tool) loads the VST3 from there and renders the demo, the Standalone opens its window
#   (titled with the version) on the test's X server, the desktop entry and the
#   AppStream metadata pass their validators, and lintian reports no error or warning;
# - the archive: install.sh into a scratch HOME, the render tool renders through the installed
#   VST3, and --uninstall leaves that HOME exactly as it was.
#
# Usage: linux-packages.sh <artefacts folder> <version> <cindral-render> <LV2 URI>
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
artefacts=$1 version=$2 render=$3 lv2_uri=$4
app_id=com.kelvanedezizuvediv.TheCindral

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
unset XDG_DATA_HOME

fail() {
    echo "FAILED: $*"
    exit 1
}

render_through() {
    "$render" --plugin "$1" "$2" >"$work/render.log" 2>&1 || { cat "$work/render.log"; fail "render through $1"; }
    [ "$(stat -c %s "$2")" -gt 100000 ] || fail "the render through $1 wrote no audio"
}

bash "$source_dir/tools/release/package-linux.sh" "$artefacts" "$version" "$work/dist" >/dev/null
deb=$work/dist/the-cindral_${version}_amd64.deb
archive=$work/dist/The-Cindral-$version-linux-x86_64.tar.gz

echo "== .deb"
root=$work/root
dpkg-deb -x "$deb" "$root"
LV2_PATH=$root/usr/lib/lv2 lv2ls | grep -qxF "$lv2_uri" || fail "lilv does not find $lv2_uri in the package"
render_through "$root/usr/lib/vst3/The Cindral.vst3" "$work/deb-demo.wav"
# The Standalone starts from the package and its window names the version.
"$root/usr/bin/the-cindral" >"$work/standalone.log" 2>&1 &
standalone=$!
timeout 60 xdotool search --sync --name "^The Cindral $version\$" >/dev/null \
    || { kill "$standalone"; cat "$work/standalone.log"; fail "the Standalone showed no window titled 'The Cindral $version'"; }
kill "$standalone"
wait "$standalone" || true
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "AppStream metadata"
lintian_report=$(lintian --fail-on error,warning "$deb" 2>&1) || { echo "$lintian_report"; fail "lintian"; }

echo "== archive"
tar -xzf "$archive" -C "$work"
installer=$work/The-Cindral-$version-linux-x86_64/install.sh
# Something of the user's own, which neither step may touch.
mkdir -p "$HOME/.local/share/applications" && echo keep > "$HOME/.local/share/applications/mine.desktop"
listing() {
    (cd "$HOME" && find . -printf '%p %y %s %m\n' | sort)
}
before=$(listing)
"$installer" >/dev/null
[ -f "$HOME/.vst3/The Cindral.vst3/Contents/x86_64-linux/The Cindral.so" ] || fail "no VST3 in ~/.vst3"
[ -f "$HOME/.lv2/The Cindral.lv2/manifest.ttl" ] || fail "no LV2 in ~/.lv2"
[ -x "$HOME/.local/bin/the-cindral" ] || fail "no Standalone in ~/.local/bin"
desktop-file-validate "$HOME/.local/share/applications/$app_id.desktop" || fail "installed desktop entry"
grep -qxF "Exec=\"$HOME/.local/bin/the-cindral\"" "$HOME/.local/share/applications/$app_id.desktop" \
    || fail "the installed desktop entry does not start the installed Standalone"
render_through "$HOME/.vst3/The Cindral.vst3" "$work/archive-demo.wav"
"$installer" >/dev/null  # again, over the first install
"$installer" --uninstall >/dev/null
after=$(listing)
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after"); fail "--uninstall left HOME changed"; }
echo "passed"
