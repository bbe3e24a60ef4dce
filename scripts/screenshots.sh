#!/usr/bin/env bash
# Takes the README's screenshots again (docs/screenshots/window-{en,zh}.png and settings-{en,zh}.png)
# from a build tree (default: build), on a private X display with a window manager, driving the
# program as a person would: it starts with two files named on its command line, the settings
# dialog opens for the first, OK is clicked for each, and the window shows them in its list.
# The driver is drive.py of the shared GUI tools (../shared/gui beside the clone, as CI has it, or
# BRELVANE_GUI_DRIVE=FOLDER); it installs the X server, window manager and accessibility tools it
# needs (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
drive=${BRELVANE_GUI_DRIVE:-}
if [ -z "$drive" ]; then
  for folder in ../shared/gui ../../shared/gui; do
    if [ -f "$folder/drive.py" ]; then drive=$folder; break; fi
  done
fi
[ -n "$drive" ] && [ -f "$drive/drive.py" ] || { echo "drive.py not found: set BRELVANE_GUI_DRIVE" >&2; exit 1; }
if [ ! -x "$build/bin/brelvane" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" --target brelvane
fi
/usr/bin/python3 scripts/screenshots.py "$(realpath "$drive")" "$(realpath "$build")" docs/screenshots
