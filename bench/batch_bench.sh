#!/usr/bin/env bash
# A batch of many small files, two at a time, with brelvane-convert against GNU parallel running the
# ffmpeg tool: 120 four-second FLAC songs to MP3 and 40 two-second phone clips (portrait H.264 +
# AAC, 720x1280 shown) to MP4. Here a conversion's fixed costs (a process per task, opening the
# libraries, the checks before a run) weigh most. Builds a Release tree and prints a table of
# ratios.
#
#   bash bench/batch_bench.sh     (BUILD_DIR overrides the build folder; REPEAT, default 2, is how
#                                  often each case runs, in turns; BASELINE=<commit> also builds that
#                                  commit in a folder of its own and times its brelvane-convert, for
#                                  before and after)
#
# A last run of each case has every task's process note its phases (BRELVANE_PHASE_TIMES): the
# table after the ratios gives their means per task, and what is spent outside the task's process
# (the library's checks before the run, starting the workers, reporting).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
REPEAT=${REPEAT:-2}
BASELINE=${BASELINE:-}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" -j2 brelvane-convert brelvane_engine >/dev/null
OURS=$BUILD/bin/brelvane-convert

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
BEFORE=""
if [[ -n $BASELINE ]]; then
  # Laid out as this tree is (the build folder inside the sources), so that a compiler cache finds
  # the objects of the files both share.
  BASE_SRC=$ROOT/build-bench-baseline/source
  BASE_BUILD=$BASE_SRC/build-bench
  if [[ $(cat "$BASE_SRC/.commit" 2>/dev/null) != "$(git -C "$ROOT" rev-parse "$BASELINE")" ]]; then
    rm -rf "$BASE_SRC" && mkdir -p "$BASE_SRC"
    git -C "$ROOT" archive "$BASELINE" | tar -x -C "$BASE_SRC"
    git -C "$ROOT" rev-parse "$BASELINE" >"$BASE_SRC/.commit"
  fi
  cmake -S "$BASE_SRC" -B "$BASE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELVANE_BUILD_TESTS=OFF >/dev/null
  ninja -C "$BASE_BUILD" -j2 brelvane-convert brelvane_engine >/dev/null
  BEFORE=$BASE_BUILD/bin/brelvane-convert
fi

# The test pattern is softened as a camera's lens softens a picture: its one-pixel edges in motion
# read as combed to FFmpeg's idet, and a conversion would then deinterlace it, which the ffmpeg tool
# does not do.
echo "Generating 120 FLAC songs (4 s) and 40 phone clips (2 s)..."
mkdir -p "$WORK/songs" "$WORK/phone"
seq 1 120 | parallel -j2 ffmpeg -nostdin -y -loglevel error -f lavfi -i "sine=frequency={}0:sample_rate=44100:duration=4" \
  -ac 2 -c:a flac "$WORK/songs/song{}.flac"
seq 1 40 | parallel -j2 ffmpeg -nostdin -y -loglevel error \
  -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=2,gblur=sigma=1" -f lavfi -i "sine=frequency={}00:duration=2" \
  -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest -metadata:s:v rotate=90 \
  "$WORK/phone/clip{}.mp4"

# Runs a command; prints "<seconds> <CPU seconds of it and its children>".
measure() {
  if ! /usr/bin/time -f "%e %U %S" -o "$WORK/time" "$@" >"$WORK/out" 2>&1; then
    echo "failed: $*" >&2
    tail -5 "$WORK/out" >&2
    exit 1
  fi
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$WORK/time"
}
PHASES=()
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

echo
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr)"
echo "FFmpeg: $(ffmpeg -version | head -1)"
echo
printf "%-30s %9s %9s %8s %9s %9s %8s\n" "case, 2 at a time" "ours" "parallel" "ratio" "before" "after/bef" "goal"

# label folder extension format ffmpeg-output-options goal-against-parallel
CASES=("120 FLAC songs to MP3|songs|flac|mp3|-c:a libmp3lame|<= 0.35"
  "40 phone clips to MP4|phone|mp4|mp4|-c:v libx264 -c:a aac|<= 0.70")
for c in "${CASES[@]}"; do
  IFS='|' read -r label folder ext format options goal <<<"$c"
  t_ours="" t_ff="" t_before=""
  for ((r = 0; r < REPEAT; r++)); do
    rm -rf "$WORK/o" && mkdir "$WORK/o"
    read -r t _ <<<"$(measure parallel -j2 ffmpeg -nostdin -y -loglevel error -i {} $options "$WORK/o/{/.}.$format" \
      ::: "$WORK/$folder"/*."$ext")"
    t_ff=$(best "$t" "$t_ff")
    rm -rf "$WORK/o" && mkdir "$WORK/o"
    read -r t _ <<<"$(measure "$OURS" --format "$format" -j 2 --out "$WORK/o" "$WORK/$folder"/*."$ext")"
    t_ours=$(best "$t" "$t_ours")
    if [[ -n $BEFORE ]]; then
      rm -rf "$WORK/o" && mkdir "$WORK/o"
      read -r t _ <<<"$(measure "$BEFORE" --format "$format" -j 2 --out "$WORK/o" "$WORK/$folder"/*."$ext")"
      t_before=$(best "$t" "$t_before")
    fi
  done
  if [[ -n $BEFORE ]]; then
    printf "%-30s %8.2fs %8.2fs %8s %8.2fs %9s %8s\n" "$label" "$t_ours" "$t_ff" "$(ratio "$t_ours" "$t_ff")" \
      "$t_before" "$(ratio "$t_ours" "$t_before")" "$goal; <= 1.05"
  else
    printf "%-30s %8.2fs %8.2fs %8s %9s %9s %8s\n" "$label" "$t_ours" "$t_ff" "$(ratio "$t_ours" "$t_ff")" "-" "-" "$goal"
  fi
  # The phases, from one more run; each task's line "[name] Phase times (ms): forked 0.41, ...".
  rm -rf "$WORK/o" && mkdir "$WORK/o"
  files=("$WORK/$folder"/*."$ext")
  read -r t _ <<<"$(BRELVANE_PHASE_TIMES=1 measure "$OURS" --format "$format" -j 2 --out "$WORK/o" "${files[@]}")"
  PHASES+=("$label|$t|${#files[@]}|$(grep -o 'Phase times (ms): .*' "$WORK/out" | cut -d: -f2- | tr '\n' ';')")
done
echo
echo "Time ratios: ours / GNU parallel running ffmpeg (lower is better); after/bef: this tree's time"
echo "over the BASELINE commit's (a conversion process per task against conversions in one process)."
echo
echo "Where a task's time goes (ms, mean per task; two tasks run at once, so a task's share of the"
echo "wall time is wall x 2 / tasks):"
for p in "${PHASES[@]}"; do
  IFS='|' read -r label wall count lines <<<"$p"
  echo "  $label"
  awk -v lines="$lines" -v wall="$wall" -v count="$count" 'BEGIN {
    n = split(lines, task, ";"); tasks = 0
    for (i = 1; i <= n; i++) {
      if (task[i] == "") continue
      tasks++; m = split(task[i], part, ",")
      for (j = 1; j <= m; j++) {
        k = split(part[j], word, " "); name = word[1]
        for (w = 2; w < k; w++) name = name " " word[w]
        if (!(name in sum)) order[++names] = name
        sum[name] += word[k]; inside += word[k]
      }
    }
    if (tasks == 0) { print "    (no task noted its phases)"; exit }
    for (i = 1; i <= names; i++) printf "    %-14s %8.2f\n", order[i], sum[order[i]] / tasks
    share = wall * 2000 / count
    printf "    %-14s %8.2f\n    %-14s %8.2f\n", "elsewhere", share - inside / tasks, "task share", share
  }'
done
