#!/usr/bin/env bash
# The release's Windows installer, made by the release's own packaging step from the built
# bundle, run under Wine in a fresh prefix: a silent install puts the bundle (the very module
# the host test loads) into the common VST3 folder, where Windows hosts look, and writes the
# Add/Remove Programs entry with the version; installing again keeps one copy; the silent
# uninstall removes every file and the entry.
#
# Usage: installer.sh <artefacts folder> <version>
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
artefacts=$1 version=$2

work=$(mktemp -d)
trap 'wineserver --kill 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME=$work/home
mkdir -p "$HOME"

fail() {
    echo "FAILED: $*"
    exit 1
}

bash "$source_dir/tools/release/package-windows.sh" "$artefacts" "$version" "$work/dist" >/dev/null
setup=$work/dist/The-Cindral-$version-windows-x64-setup.exe

wineboot --init >/dev/null 2>&1
wineserver --wait
vst3_folder="$WINEPREFIX/drive_c/Program Files/Common Files/VST3"
bundle="$vst3_folder/The Cindral.vst3"
uninstaller_folder="$WINEPREFIX/drive_c/Program Files/The Cindral"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\The Cindral'

run_silently() {
    wine "$@" /S >/dev/null 2>&1 || fail "$(basename "$1") /S failed"
    wineserver --wait
}

entry() {
    wine reg query "$key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

run_silently "$setup"
cmp -s "$bundle/Contents/x86_64-win/The Cindral.vst3" "$artefacts/VST3/The Cindral.vst3/Contents/x86_64-win/The Cindral.vst3" \
    || fail "the installed module is not the built one"
[ -f "$bundle/Contents/Resources/moduleinfo.json" ] || fail "no moduleinfo.json installed"
[ "$(entry DisplayVersion)" = "$version" ] || fail "Add/Remove Programs shows version '$(entry DisplayVersion)'"
[ "$(entry DisplayName)" = "The Cindral" ] || fail "Add/Remove Programs shows name '$(entry DisplayName)'"
[ "$(entry Publisher)" = "Kelvane Dezizuvediv" ] || fail "Add/Remove Programs shows publisher '$(entry Publisher)'"
[ -f "$uninstaller_folder/Uninstall The Cindral.exe" ] || fail "no uninstaller"

files_after_first=$(cd "$WINEPREFIX/drive_c" && find "Program Files/Common Files/VST3" "Program Files/The Cindral" | sort)
run_silently "$setup"
files_after_second=$(cd "$WINEPREFIX/drive_c" && find "Program Files/Common Files/VST3" "Program Files/The Cindral" | sort)
[ "$files_after_first" = "$files_after_second" ] || fail "installing again changed what is installed"

run_silently "$uninstaller_folder/Uninstall The Cindral.exe"
[ ! -e "$bundle" ] || fail "the uninstaller left the bundle"
[ ! -e "$uninstaller_folder" ] || fail "the uninstaller left $uninstaller_folder"
wine reg query "$key" /reg:64 >/dev/null 2>&1 && fail "the uninstaller left the Add/Remove Programs entry"
echo "passed"
