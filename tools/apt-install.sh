#!/usr/bin/env bash
# Installs the Debian packages named as arguments that are not installed yet. Quiet when all are
# present. Another apt run holding the package lock is waited for rather than taken as a failure.
set -euo pipefail

missing=()
for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
lock_wait_seconds=900
apt_get() {
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=$lock_wait_seconds -qq "$@"
}

# apt waits for the dpkg lock by itself (the timeout above); the package lists' lock of
# "apt-get update" it does not, so that step is retried while another run holds it.
update_lists() {
    local waited=0 output
    while ! output=$(apt_get update 2>&1); do
        if ! grep -q "Could not get lock" <<<"$output" || [ $waited -ge $lock_wait_seconds ]; then
            echo "$output" >&2
            return 1
        fi
        [ $waited -eq 0 ] && echo "Waiting for another apt run to release its lock"
        sleep 5
        waited=$((waited + 5))
    done
}

echo "Installing: ${missing[*]}"
update_lists
apt_get install -y --no-install-recommends "${missing[@]}" >/dev/null
