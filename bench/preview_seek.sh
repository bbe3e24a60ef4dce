#!/usr/bin/env bash
# The settings dialog's preview seek against the ffmpeg tool: on generated 1280x720 H.264 clips with
# a 2-second and a 10-second GOP, 50 random positions each; the time from a track-bar move to the
# painted frame (the dialog keeps the source open) next to `ffmpeg -ss T -i clip -frames:v 1 -f null -`
# for the same accurate seek and one-frame decode. Goal: median ratio <= 0.4 (2 s GOP), <= 0.8 (10 s).
# Each is also timed with the media probe in the bench's own process, as the window had it before
# the probe process: goal <= 1.2 for the probe process against it, on these clips and on a
# 3840x2160 HEVC clip (2-second GOP, as a phone records), whose frames are the largest to pass.
#
#   bash bench/preview_seek.sh            (BUILD_DIR overrides the build folder, MOVES the count)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-dialog-bench}
MOVES=${MOVES:-50}
SEED=${SEED:-7}
# Tests stay configured (only the bench target is built): the tests folder expects GTest.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELVANE_BUILD_TESTS=ON >/dev/null
ninja -C "$BUILD" -j2 brelvane_preview_seek_bench >/dev/null
BENCH=$BUILD/bin/brelvane_preview_seek_bench

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

make_clip() {  # name gop-frames
  if [[ $1 == hevc4k.mp4 ]]; then
    ffmpeg -nostdin -y -hide_banner -loglevel error -f lavfi -i testsrc2=size=3840x2160:rate=25:duration=8 \
      -c:v libx265 -preset ultrafast -x265-params "log-level=error:keyint=$2:min-keyint=$2" -pix_fmt yuv420p \
      "$WORK/$1"
    return
  fi
  ffmpeg -nostdin -y -hide_banner -loglevel error -f lavfi -i testsrc2=size=1280x720:rate=25:duration=60 \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g "$2" -keyint_min "$2" -sc_threshold 0 "$WORK/$1"
}

stats() {  # file of milliseconds -> "median worst"
  sort -g "$1" | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                           printf "%.1f %.1f", m, v[NR] }'
}

echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "FFmpeg: $(ffmpeg -version | head -1)"
printf "\n%-10s %22s %22s %14s %8s %18s %8s\n" "clip" "dialog median/worst ms" "ffmpeg median/worst ms" \
  "median ratio" "goal" "in-process median" "ratio"
for case in "gop2 50 0.4" "gop10 250 0.8" "hevc4k 50 -"; do
  read -r name gop goal <<<"$case"
  make_clip "$name.mp4" "$gop"
  for mode in "" in-process; do
    QT_QPA_PLATFORM=offscreen "$BENCH" "$WORK/$name.mp4" "$MOVES" "$SEED" $mode >"$WORK/$name$mode.out" \
      2>"$WORK/$name.err" || { cat "$WORK/$name.err" >&2; exit 1; }
    awk '$1 == "move" { print $3 }' "$WORK/$name$mode.out" >"$WORK/$name$mode.dialog"
  done
  : >"$WORK/$name.tool"
  while read -r _ us _; do
    t=$(awk -v us="$us" 'BEGIN { printf "%.6f", us / 1e6 }')
    s=$(date +%s%N)
    ffmpeg -nostdin -hide_banner -loglevel error -ss "$t" -i "$WORK/$name.mp4" -frames:v 1 -f null -
    e=$(date +%s%N)
    awk -v a="$s" -v b="$e" 'BEGIN { printf "%.3f\n", (b - a) / 1e6 }' >>"$WORK/$name.tool"
  done < <(grep '^move' "$WORK/$name.out")
  read -r dm dw <<<"$(stats "$WORK/$name.dialog")"
  read -r tm tw <<<"$(stats "$WORK/$name.tool")"
  read -r im _ <<<"$(stats "$WORK/${name}in-process.dialog")"
  ratio=$(awk -v a="$dm" -v b="$tm" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v r="$ratio" -v g="$goal" 'BEGIN { print (g == "-") ? "" : (r <= g) ? "<=" g " met" : "<=" g " MISSED" }')
  own=$(awk -v a="$dm" -v b="$im" 'BEGIN { printf "%.2f", a / b }')
  ownVerdict=$(awk -v r="$own" 'BEGIN { print (r <= 1.2) ? "met" : "MISSED" }')
  printf "%-10s %22s %22s %14s %8s %18s %8s\n" "$name" "$dm / $dw" "$tm / $tw" "${ratio}x" "$verdict" "$im" \
    "${own}x $ownVerdict"
done
