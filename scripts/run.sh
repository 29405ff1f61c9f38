#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and starts the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVS_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target vaultscope
exec build/app/vaultscope
