#!/usr/bin/env bash
# Installs what making a release needs on top of the Linux and Windows builds: NSIS for the
# Windows installer, dpkg's tools and lintian for the .deb, the desktop entry's and AppStream's
# validators, ImageMagick for the icons and zip.
# Idempotent: quiet when all is present.
set -euo pipefail
tools=$(dirname "$0")

bash "$tools/setup.sh"
bash "$tools/setup-windows.sh"
bash "$tools/apt-install.sh" \
    nsis dpkg-dev lintian desktop-file-utils appstream imagemagick zip
