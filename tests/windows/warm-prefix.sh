#!/usr/bin/env bash
# Creates the private Wine prefix (WINEPREFIX) before any test runs in it, so the host test neither
# waits for Wine's first start nor shows its messages.
set -euo pipefail
wineboot --init
wineserver --wait
