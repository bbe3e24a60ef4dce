#!/usr/bin/env bash
# Deinterlacing: a generated 1920x1080 25 fps interlaced broadcast clip (H.264 coded interlaced, top
# field first, MPEG-TS) converted to H.264 MP4, ours (found interlaced and deinterlaced with bwdif)
# against ours with deinterlacing turned off, and against the ffmpeg tool with -vf bwdif=0 (one
# frame per frame, as ours); the ffmpeg tool's own cost of bwdif is printed for reference.
#
#   bash bench/interlace_bench.sh   (BUILD_DIR overrides the build folder; REPEAT, default 2, is how
#                                    often each case runs, in turns; SECONDS_LONG, default 10, is the
#                                    clip's length)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
REPEAT=${REPEAT:-2}
LENGTH=${SECONDS_LONG:-10}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" -j2 brelvane_engine brelvane_engine_bench >/dev/null
BENCH=$BUILD/bin/brelvane_engine_bench

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SOURCE=$WORK/broadcast.ts
echo "Generating the 1920x1080 25i, $LENGTH s broadcast clip..."
ffmpeg -nostdin -y -hide_banner -loglevel error \
  -f lavfi -i "testsrc2=size=1920x1080:rate=50:duration=$LENGTH,tinterlace=mode=interleave_top" \
  -f lavfi -i "sine=sample_rate=48000:duration=$LENGTH" -ac 2 \
  -c:v libx264 -preset veryfast -g 12 -flags +ildct+ilme -x264-params interlaced=1:tff=1 -pix_fmt yuv420p \
  -c:a ac3 -f mpegts "$SOURCE"

# Runs a command under /usr/bin/time; prints "<seconds> <CPU seconds>".
measure() {
  if ! /usr/bin/time -f "%e %U %S" -o "$WORK/time" "$@" >"$WORK/out" 2>&1; then
    echo "failed: $*" >&2
    cat "$WORK/out" >&2
    exit 1
  fi
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$WORK/time"
}
run_ours_deint() { measure "$BENCH" 1 x:libx264:aac "$SOURCE" "$WORK/ours_deint.mp4"; }
run_ours_fields() { measure "$BENCH" 1 fields:libx264:aac "$SOURCE" "$WORK/ours_fields.mp4"; }
run_ff_bwdif() {
  measure ffmpeg -nostdin -y -loglevel error -i "$SOURCE" -vf bwdif=0 -c:v libx264 -c:a aac "$WORK/ff_bwdif.mp4"
}
run_ff_plain() { measure ffmpeg -nostdin -y -loglevel error -i "$SOURCE" -c:v libx264 -c:a aac "$WORK/ff_plain.mp4"; }

# Every case REPEAT times in turns, so that all see the same load on a shared machine; the best
# time and the lowest CPU time of each are kept.
declare -A T C
for ((r = 0; r < REPEAT; r++)); do
  for c in ours_deint ours_fields ff_bwdif ff_plain; do
    read -r t cpu <<<"$(run_$c)"
    if [[ -z ${T[$c]:-} ]] || awk -v a="$t" -v b="${T[$c]}" 'BEGIN { exit !(a < b) }'; then T[$c]=$t; fi
    if [[ -z ${C[$c]:-} ]] || awk -v a="$cpu" -v b="${C[$c]}" 'BEGIN { exit !(a < b) }'; then C[$c]=$cpu; fi
  done
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

echo
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr)"
echo "FFmpeg: $(ffmpeg -version | head -1)"
echo "Load average before the last run: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf "%-44s %9s %9s %8s %8s %10s\n" "case" "time" "against" "ratio" "goal" "CPU ratio"
row() {  # label case against goal
  printf "%-44s %8.2fs %8.2fs %8s %8s %10s\n" "$1" "${T[$2]}" "${T[$3]}" "$(ratio "${T[$2]}" "${T[$3]}")" "$4" \
    "$(ratio "${C[$2]}" "${C[$3]}")"
}
row "ours deinterlaced / ours without" ours_deint ours_fields "<= 1.15"
row "ours deinterlaced / ffmpeg -vf bwdif=0" ours_deint ff_bwdif "info"
row "ffmpeg -vf bwdif=0 / ffmpeg without" ff_bwdif ff_plain "info"
echo
echo "Time ratios: the first case's best time / the second's (lower is better); CPU ratio: the same"
echo "for CPU time (user + system), steadier than wall time on a busy machine."
