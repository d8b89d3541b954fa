#!/usr/bin/env bash
# Each binary a release ships against the README's table of what it needs: a library outside its
# row (one a distribution may name differently, or not ship) or a glibc or libstdc++ symbol
# version newer than the row states (which would turn away the oldest distribution the README
# promises) fails.
#
# Usage: check-binaries.sh <README.md> <label>=<binary> ...   (a row starts "| <label>: ")
set -euo pipefail
readme=$1
shift

newest() {
    sort -V | tail -n 1
}

failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

for pair in "$@"; do
    label=${pair%%=*}
    binary=${pair#*=}
    row=$(grep -E "^\| $label: " "$readme" || true)
    [ "$(wc -l <<<"$row")" -eq 1 ] && [ -n "$row" ] || { fail "no single README row for $label"; continue; }
    allowed=$(cut -d'|' -f3 <<<"$row" | grep -oE '`[^`]+`' | tr -d '`')
    stated_glibc=$(cut -d'|' -f4 <<<"$row" | grep -oE 'GLIBC_[0-9.]+')
    stated_glibcxx=$(cut -d'|' -f5 <<<"$row" | grep -oE 'GLIBCXX_[0-9.]+')

    while read -r needed; do
        grep -qxF "$needed" <<<"$allowed" || fail "$label needs $needed, which the README does not list"
    done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

    versions=$(readelf -V "$binary" | grep -oE 'Name: GLIBC(XX)?_[0-9.]+' | cut -d' ' -f2 | sort -u)
    for stated in "$stated_glibc" "$stated_glibcxx"; do
        family=${stated%%_*}
        used=$(grep -E "^${family}_" <<<"$versions" | newest || true)
        [ -n "$used" ] || continue
        [ "$(printf '%s\n%s\n' "$used" "$stated" | newest)" = "$stated" ] \
            || fail "$label needs $used, newer than the README's $stated"
    done
    echo "$label: $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd' '); $(grep GLIBC_ <<<"$versions" | newest) $(grep GLIBCXX_ <<<"$versions" | newest || true)"
done

[ "$failures" -eq 0 ]
