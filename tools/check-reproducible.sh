#!/usr/bin/env bash
# Checks that a release can be made again to the byte: clones the current commit into two
# scratch folders, runs tools/make-release.sh in each and compares the two dist/ folders file by
# file. It takes two release runs (the compiler cache serves the second), so it is not part of
# tools/run-tests.sh. Each run's time is printed: the first is a fresh clone's run with a warm
# compiler cache.
set -euo pipefail
cd "$(dirname "$0")/.."

commit=$(git rev-parse HEAD)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for clone in first second; do
    git clone -q . "$work/$clone"
    git -C "$work/$clone" checkout -q "$commit"
    start=$(date +%s)
    bash "$work/$clone/tools/make-release.sh" >"$work/$clone.log" 2>&1 || { cat "$work/$clone.log"; exit 1; }
    echo "$clone run: $(( $(date +%s) - start )) s"
done

differing=0
for file in "$work"/first/dist/*; do
    if cmp -s "$file" "$work/second/dist/$(basename "$file")"; then
        echo "same    $(basename "$file")"
    else
        echo "DIFFERS $(basename "$file")"
        differing=$((differing + 1))
    fi
done
[ "$(ls "$work/first/dist")" = "$(ls "$work/second/dist")" ] || { echo "The two runs wrote different files"; exit 1; }
[ "$differing" -eq 0 ]
