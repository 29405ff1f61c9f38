#!/usr/bin/env bash
# Writes docs/screenshot.png anew: the real window with the showcase's archive
# loaded, a texture selected and the preview pane shown, on a virtual screen
# of its own with a window manager for the frame and the focus.
# Usage: scripts/screenshot.sh [BUILD-FOLDER] [OUTPUT.png]
#   BUILD-FOLDER  configured here when it is not yet (default: build)
#   OUTPUT.png    default: docs/screenshot.png
# JOBS sets the build's parallel jobs (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
output=${2:-docs/screenshot.png}
width=1100
height=700

scripts/deps.sh xvfb xdotool imagemagick openbox
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target showcase

# A display no other server holds.
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
  display=$((display + 1))
done

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.05
done
export DISPLAY=":$display"
# Settings of their own: the user's recent files and panes stay as they are,
# and every run starts from the same window.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export QT_QPA_PLATFORM=xcb

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
"$build/tools/showcase" preview >"$work/showcase.log" 2>&1 &
pids+=($!)

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Corvina Vaultscope' | head -n 1)
xdotool windowsize "$window" "$width" "$height" windowmove "$window" 40 30 windowactivate --sync "$window"
# The preview decodes the texture on a worker thread; the new size is
# painted meanwhile.
sleep 2
import -window "$window" -frame -strip -define png:compression-level=9 "$work/shot.png"
mv "$work/shot.png" "$output"
echo "$output: $(identify -format '%wx%h' "$output"), $(stat -c %s "$output") bytes"
