#!/usr/bin/env bash
# HDR to SDR: a generated 1920x1080 HLG clip (10-bit HEVC, BT.2020) converted to 1920x1080 H.264,
# ours (tone-mapped) against ours on the same pictures in SDR (the conversion without tone
# mapping) and against the ffmpeg tool with the usual zscale/tonemap chain; the ffmpeg tool's own
# cost of that chain (against its conversion without it) is printed for reference.
#
#   bash bench/tonemap_bench.sh     (BUILD_DIR overrides the build folder; REPEAT, default 2, is how
#                                    often each case runs, in turns; SECONDS_LONG, default 8, is the
#                                    clip's length)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
REPEAT=${REPEAT:-2}
LENGTH=${SECONDS_LONG:-8}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" -j2 brelvane_engine brelvane_engine_bench >/dev/null
BENCH=$BUILD/bin/brelvane_engine_bench

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
HLG=$WORK/hlg.mp4
SDR=$WORK/sdr.mp4
echo "Generating the 1920x1080, $LENGTH s HLG clip and its SDR twin..."
# The test pattern is softened as a camera's lens softens a picture: its one-pixel edges in motion
# read as combed to FFmpeg's idet, and a conversion would then deinterlace it, which the ffmpeg tool
# does not do.
PICTURE="-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=$LENGTH,gblur=sigma=1"
ffmpeg -nostdin -y -hide_banner -loglevel error $PICTURE \
  -vf "format=rgb24,zscale=transfer=arib-std-b67:primaries=bt2020:matrix=bt2020nc:range=limited:transferin=bt709:primariesin=bt709:npl=203,format=yuv420p10le" \
  -c:v libx265 -preset ultrafast -x265-params log-level=error \
  -color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc -color_range tv "$HLG"
ffmpeg -nostdin -y -hide_banner -loglevel error $PICTURE \
  -vf "format=rgb24,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p10le" \
  -c:v libx265 -preset ultrafast -x265-params log-level=error \
  -color_primaries bt709 -color_trc bt709 -colorspace bt709 -color_range tv "$SDR"

# Runs a command under /usr/bin/time; prints "<seconds> <CPU seconds>".
measure() {
  if ! /usr/bin/time -f "%e %U %S" -o "$WORK/time" "$@" >"$WORK/out" 2>&1; then
    echo "failed: $*" >&2
    cat "$WORK/out" >&2
    exit 1
  fi
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$WORK/time"
}
CHAIN="zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p"
run_ours_hdr() { measure "$BENCH" 1 x:libx264: "$HLG" "$WORK/ours_hdr.mp4"; }
run_ours_sdr() { measure "$BENCH" 1 x:libx264: "$SDR" "$WORK/ours_sdr.mp4"; }
run_ff_chain() { measure ffmpeg -nostdin -y -loglevel error -i "$HLG" -vf "$CHAIN" -c:v libx264 "$WORK/ff_chain.mp4"; }
run_ff_plain() { measure ffmpeg -nostdin -y -loglevel error -i "$HLG" -pix_fmt yuv420p -c:v libx264 "$WORK/ff_plain.mp4"; }

# Every case REPEAT times in turns, so that all see the same load on a shared machine; the best
# time and the lowest CPU time of each are kept.
declare -A T C
for ((r = 0; r < REPEAT; r++)); do
  for c in ours_hdr ours_sdr ff_chain ff_plain; do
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
row "ours HLG tone-mapped / ours same SDR" ours_hdr ours_sdr "<= 1.10"
row "ours HLG tone-mapped / ffmpeg zscale+tonemap" ours_hdr ff_chain "<= 0.85"
row "ffmpeg zscale+tonemap / ffmpeg without" ff_chain ff_plain "info"
row "ours HLG tone-mapped / ffmpeg without" ours_hdr ff_plain "info"
echo
echo "Time ratios: the first case's best time / the second's (lower is better); CPU ratio: the same"
echo "for CPU time (user + system), steadier than wall time on a busy machine."
