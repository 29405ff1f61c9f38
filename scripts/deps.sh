#!/usr/bin/env bash
# Installs the Debian packages the build needs, if any is missing.
# Usage: scripts/deps.sh [extra-package ...]
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins libgl-dev libicu-dev
          googletest libgtest-dev libbenchmark-dev
          clang-14 libclang-rt-14-dev clang-format
          libcli11-dev nlohmann-json3-dev libpng-dev
          qt6-svg-dev
          desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
          man-db groff-base dpkg-dev
          g++-mingw-w64-x86-64-posix wine wine64 nsis zip unzip
          "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
