#!/usr/bin/env bash
# Packages the cross-built Windows VST3 into the release's zip (the bundle alone) and its NSIS
# installer:
#   package-windows.sh <artefacts folder (…/Cindral_artefacts/Release)> <version> <output folder>
# Entries are sorted, with fixed modes and times (packaging.sh), so the same bundle gives the
# same zip.
source "$(dirname "$0")/packaging.sh"
name=The-Cindral-$version-windows-x64

cp -R "$artefacts/VST3/The Cindral.vst3" "$stage/"
normalise_tree "$stage"

rm -f "$out/$name.zip"
(cd "$stage" && find "The Cindral.vst3" | sort | zip -q -X -D -9 "$out/$name.zip" -@)
echo "$out/$name.zip"

# NSIS reads the licence as Windows text.
sed 's/$/\r/' "$source_dir/LICENSE" > "$stage/LICENSE.txt"
makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DBUNDLE=$stage/The Cindral.vst3" "-DLICENSE_FILE=$stage/LICENSE.txt" \
    "-DOUTFILE=$out/$name-setup.exe" "$release_dir/windows-installer.nsi" >/dev/null
echo "$out/$name-setup.exe"
