#!/usr/bin/env bash
# Fetches the shipped typefaces again from their published npm packages, checks every file
# against the sums below and copies them into resources/ under the names the plug-in embeds.
# Needs npm, tar and sha256sum; run it from anywhere.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
resources="$repo/resources"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

packages=(
    "@expo-google-fonts/roboto-condensed@0.4.2"
    "@expo-google-fonts/roboto-mono@0.4.2"
)

# package folder | file inside the package | embedded name | SHA-256
files=(
    "roboto-condensed|400Regular/RobotoCondensed_400Regular.ttf|RobotoCondensed-Regular.ttf|3d77ebb1e496ddf072704e61b6c9f82768a4c60a0f063936eb1964f93237d2b5"
    "roboto-condensed|500Medium/RobotoCondensed_500Medium.ttf|RobotoCondensed-Medium.ttf|a41b11eeca3538f8f4440d1e9463cad692bbf6a06eef55e2eb17822a5e8bf9a8"
    "roboto-condensed|600SemiBold/RobotoCondensed_600SemiBold.ttf|RobotoCondensed-SemiBold.ttf|de596195f5f17d854dfafda755e17322ad368c4ea727570fa8cc7ad3b3404b32"
    "roboto-condensed|900Black/RobotoCondensed_900Black.ttf|RobotoCondensed-Black.ttf|645e05c380667bbd9160e28c3cde811753272d0d86667cb63a739fb6edf876f0"
    "roboto-mono|400Regular/RobotoMono_400Regular.ttf|RobotoMono-Regular.ttf|e4bf45837847d4abfa5a502b807a83393aa138727bdb9ea9c93fb17d53208d95"
    "roboto-condensed|LICENSE_FONT||0e4cc6ece88573545be2ed25835363662a6182ba4a4c1b5c8feda52add30e8a6"
    "roboto-mono|LICENSE_FONT||50ab8dd54680d3473f649c9db86fece88434d097c7834475c1c72d2f8c429215"
)

# Both families carry the same SIL Open Font License 1.1; OFL.txt names both copyright holders.
ofl_sum="c843e4056c930a3df68b000fd7476bff799a27d4e359775e54368c60e7b913b5"

check() {
    local file="$1" expected="$2"
    local actual
    actual="$(sha256sum "$file" | cut -d' ' -f1)"
    if [ "$actual" != "$expected" ]; then
        echo "checksum mismatch: $file" >&2
        echo "  expected $expected" >&2
        echo "  actual   $actual" >&2
        exit 1
    fi
}

cd "$work"
for package in "${packages[@]}"; do
    tarball="$(npm pack --silent "$package" | tail -n 1)"
    folder="${package#@expo-google-fonts/}"
    folder="${folder%@*}"
    mkdir -p "$folder"
    tar -xzf "$tarball" -C "$folder"
done

for entry in "${files[@]}"; do
    IFS='|' read -r folder inner embedded sum <<< "$entry"
    check "$folder/package/$inner" "$sum"
    if [ -n "$embedded" ]; then
        cp "$folder/package/$inner" "$resources/$embedded"
    fi
done

condensed_licence="roboto-condensed/package/LICENSE_FONT"
mono_licence="roboto-mono/package/LICENSE_FONT"
{
    head -n 1 "$condensed_licence"
    head -n 1 "$mono_licence"
    tail -n +2 "$condensed_licence"
} > OFL.txt
check OFL.txt "$ofl_sum"
cp OFL.txt "$resources/OFL.txt"

echo "typefaces and licence verified and copied to $resources"
