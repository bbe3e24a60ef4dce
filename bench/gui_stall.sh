#!/usr/bin/env bash
# The window's responsiveness with the real engine: while it adds a dropped folder of 200 short files
# (one settings dialog, the same settings for the rest) and during a long run of 200 tasks, 5 at a
# time. Prints the longest time the GUI thread went without handling events (goal: no stall a user
# would notice; at most 50 ms while adding).
#
#   bash bench/gui_stall.sh            (BUILD_DIR overrides the build folder, FILES the folder's size,
#                                       TASKS and AT_ONCE the run)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
FILES=${FILES:-200}
TASKS=${TASKS:-200}
AT_ONCE=${AT_ONCE:-5}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELVANE_BUILD_TESTS=ON >/dev/null
ninja -C "$BUILD" -j2 brelvane_window_stall brelvane_engine >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
ffmpeg -nostdin -y -hide_banner -loglevel error -f lavfi -i testsrc=size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=sample_rate=44100:duration=1 -ac 2 -c:v libx264 -preset ultrafast -c:a aac -shortest \
  "$WORK/clip.mp4"

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
mkdir "$WORK/folder"
for i in $(seq -w 1 "$FILES"); do cp "$WORK/clip.mp4" "$WORK/folder/clip$i.mp4"; done
QT_QPA_PLATFORM=offscreen "$BUILD/bin/brelvane_window_stall" --add "$WORK/folder"
QT_QPA_PLATFORM=offscreen "$BUILD/bin/brelvane_window_stall" "$WORK/clip.mp4" "$TASKS" "$AT_ONCE"
