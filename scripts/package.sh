#!/usr/bin/env bash
# Sets up a fresh Debian machine and builds the Debian package
# corvina-vaultscope_<version>_<arch>.deb: a Release build without tests,
# packed by CPack with its dependencies found by dpkg-shlibdeps.
# Usage: scripts/package.sh [build-folder]   (default: build-package)
# Prints the package's path on standard output, and all else on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh >&2

build=${1:-build-package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >&2
rm -f "$build"/corvina-vaultscope_*.deb
(cd "$build" && cpack -G DEB >&2)
(cd "$build" && ls "$PWD"/corvina-vaultscope_*.deb)
