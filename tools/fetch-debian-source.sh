#!/usr/bin/env bash
# Fetches and unpacks Debian source packages into a folder, newest version first. apt reads a
# private copy of the machine's sources turned into deb-src entries, so the system's apt
# configuration stays as it is.
#
# Usage: fetch-debian-source.sh <folder> <source package>...
set -euo pipefail
work=$1
shift

apt_dir=$work/apt
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
: > "$apt_dir/sources.list.d/system.list"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb /deb-src /p' "$list" >> "$apt_dir/sources.list.d/system.list"
done
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] && sed 's/^Types:.*/Types: deb-src/' "$sources" > "$apt_dir/sources.list.d/$(basename "$sources")"
done

apt_options=(
    -o Dir::Etc::SourceList=/dev/null
    -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache::Archives="$apt_dir/archives"
    -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User="$(id -un)"
)
apt-get "${apt_options[@]}" -qq update

# A mirror may list a source version whose files it does not carry.
fetch_source() {
    local version
    for version in $(apt-cache "${apt_options[@]}" madison "$1" | awk -F' [|] ' '/Sources$/ { print $2 }' | sort -rV); do
        (cd "$work" && apt-get "${apt_options[@]}" -qq source "$1=$version" >/dev/null 2>&1) && return 0
    done
    echo "No source package of $1 could be fetched" >&2
    return 1
}
for package in "$@"; do
    fetch_source "$package"
done
