#!/usr/bin/env bash
# Installs The Cindral from this folder: the VST3, the LV2 and the Standalone with its menu entry.
#
#   ./install.sh                  for you alone: ~/.vst3, ~/.lv2, ~/.local/bin, ~/.local/share
#   sudo ./install.sh --system    for everyone: /usr/local/lib/vst3, /usr/local/lib/lv2,
#                                 /usr/local/bin, /usr/local/share
#   ./install.sh --uninstall      removes what an install put there (add --system for that one)
#
# Every file and folder it makes is listed in <share>/the-cindral/installed-files, which is what
# --uninstall removes, so nothing else is touched. Installing again replaces an earlier install.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
app_id=com.kelvanedezizuvediv.TheCindral

usage() {
    sed -n '4,7s/^# \{0,1\}//p' "$0"
    exit "$1"
}

system=false
uninstall=false
for argument in "$@"; do
    case $argument in
        --system) system=true ;;
        --uninstall) uninstall=true ;;
        -h|--help) usage 0 ;;
        *) echo "Unknown option: $argument" >&2; usage 2 ;;
    esac
done

if $system; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "--system writes to /usr/local: run it with sudo." >&2
        exit 1
    fi
    vst3_dir=/usr/local/lib/vst3 lv2_dir=/usr/local/lib/lv2
    bin_dir=/usr/local/bin share_dir=/usr/local/share
else
    vst3_dir=$HOME/.vst3 lv2_dir=$HOME/.lv2
    bin_dir=$HOME/.local/bin share_dir=${XDG_DATA_HOME:-$HOME/.local/share}
fi
manifest_dir=$share_dir/the-cindral
manifest=$manifest_dir/installed-files
recorded=()

# Makes every missing folder of a path, remembering each one it made.
make_folder() {
    local folder=$1
    [ -d "$folder" ] && return 0
    make_folder "$(dirname "$folder")"
    mkdir "$folder"
    recorded+=("d $folder")
}

copy_file() {
    local source=$1 destination=$2
    make_folder "$(dirname "$destination")"
    cp "$source" "$destination"
    recorded+=("f $destination")
}

copy_tree() {
    local source=$1 destination=$2 entry
    make_folder "$destination"
    while IFS= read -r -d '' entry; do
        if [ -d "$source/$entry" ]; then
            make_folder "$destination/$entry"
        else
            copy_file "$source/$entry" "$destination/$entry"
        fi
    done < <(cd "$source" && find . -mindepth 1 -printf '%P\0' | sort -z)
}

remove_installed() {
    [ -f "$manifest" ] || return 0
    local entries=() line index
    mapfile -t entries < "$manifest"
    rm -f "$manifest"
    for ((index = ${#entries[@]} - 1; index >= 0; index--)); do
        line=${entries[index]}
        case $line in
            "f "*) rm -f "${line#f }" ;;
            "d "*) rmdir "${line#d }" 2>/dev/null || true ;;
        esac
    done
}

if $uninstall; then
    if [ ! -f "$manifest" ]; then
        echo "Nothing to remove: no install was found ($manifest)."
        exit 0
    fi
    remove_installed
    echo "The Cindral removed."
    exit 0
fi

remove_installed
# A bundle of the same name that this script did not put there (a copy from a source build) is
# replaced whole, so no file of another version stays inside it.
rm -rf "$vst3_dir/The Cindral.vst3" "$lv2_dir/The Cindral.lv2"
make_folder "$manifest_dir"
copy_tree "$here/lib/vst3/The Cindral.vst3" "$vst3_dir/The Cindral.vst3"
copy_tree "$here/lib/lv2/The Cindral.lv2" "$lv2_dir/The Cindral.lv2"
copy_file "$here/bin/the-cindral" "$bin_dir/the-cindral"
chmod 755 "$bin_dir/the-cindral"
copy_tree "$here/share/icons" "$share_dir/icons"
copy_file "$here/share/metainfo/$app_id.metainfo.xml" "$share_dir/metainfo/$app_id.metainfo.xml"
# The menu entry starts the Standalone by its full path: ~/.local/bin is not on every PATH.
desktop_entry=$share_dir/applications/$app_id.desktop
copy_file "$here/share/applications/$app_id.desktop" "$desktop_entry"
sed -i "s|^Exec=.*|Exec=\"$bin_dir/the-cindral\"|" "$desktop_entry"
printf '%s\n' "${recorded[@]}" > "$manifest"

echo "The Cindral installed:"
echo "  VST3        $vst3_dir/The Cindral.vst3"
echo "  LV2         $lv2_dir/The Cindral.lv2"
echo "  Standalone  $bin_dir/the-cindral (and in your desktop's menu)"
echo "Let your DAW rescan its plug-ins. To remove: $0 --uninstall$($system && echo ' --system')"
