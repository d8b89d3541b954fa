# Sourced by the packaging steps, with their arguments:
#   <artefacts folder (…/Cindral_artefacts/Release)> <version> <output folder>
# Sets release_dir, source_dir, artefacts, version, out and a scratch folder, stage, removed on
# exit. Every time stamp is SOURCE_DATE_EPOCH (the commit's time unless set), so that the same
# artefacts give the same bytes.
set -euo pipefail
release_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$release_dir/../.." && pwd)

artefacts=$(cd "$1" && pwd)
version=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
export LC_ALL=C TZ=UTC
umask 022

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Fixed modes and times for everything shipped.
normalise_tree() {
    find "$1" -type d -exec chmod 755 {} +
    find "$1" -type f ! -perm /111 -exec chmod 644 {} +
    find "$1" -type f -perm /111 -exec chmod 755 {} +
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
