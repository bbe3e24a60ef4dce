#!/usr/bin/env bash
# The engine's speed and memory against the ffmpeg tool with the same encoders, on a generated
# 1280x720 clip of 20 seconds. Builds a Release tree, runs every case and prints a table of ratios.
#
#   bash bench/engine_bench.sh     (BUILD_DIR overrides the build folder; REPEAT, default 2, is how
#                                   often each case runs, ours and ffmpeg in turns; ONLY=single,
#                                   today, batch, threads, copy, burn or tracks runs one group of cases; SINGLE=MP4,
#                                   AVI, WMV, MP3, WebM, HEVC, AV1 or GIF runs one of the single-file
#                                   cases)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build-bench}
REPEAT=${REPEAT:-2}
ONLY=${ONLY:-all}
SINGLE=${SINGLE:-all}
wanted() { [[ $ONLY == all || $ONLY == "$1" ]]; }
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" -j2 brelvane_engine brelvane_engine_bench >/dev/null
BENCH=$BUILD/bin/brelvane_engine_bench

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
SRC=$WORK/source.mp4
# The test pattern is softened as a camera's lens softens a picture: its one-pixel edges in motion
# read as combed to FFmpeg's idet, and a conversion would then deinterlace it, which the ffmpeg tool
# does not do.
echo "Generating the 1280x720, 20 s source clip..."
ffmpeg -nostdin -y -hide_banner -loglevel error \
  -f lavfi -i testsrc2=size=1280x720:rate=25:duration=20,gblur=sigma=1 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=20 \
  -ac 2 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$SRC"

# Runs a command under /usr/bin/time; prints "<seconds> <peak KiB> <CPU seconds>".
measure() {
  if ! /usr/bin/time -f "%e %M %U %S" -o "$WORK/time" "$@" >"$WORK/out" 2>&1; then
    echo "failed: $*" >&2
    cat "$WORK/out" >&2
    exit 1
  fi
  awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$WORK/time"
}
# Runs the commands "$1" and "$2" (each printing "<seconds> <peak KiB> <CPU seconds>") in turns,
# REPEAT times, so that both see the same load on a shared machine. Keeps for each the best time,
# the highest peak memory and the lowest CPU time in A_T A_M A_C and B_T B_M B_C.
compare() {
  local r t m c
  A_T="" A_M=0 A_C="" B_T="" B_M=0 B_C=""
  for ((r = 0; r < REPEAT; r++)); do
    read -r t m c <<<"$($1)"
    keep A "$t" "$m" "$c"
    read -r t m c <<<"$($2)"
    keep B "$t" "$m" "$c"
  done
}
keep() {
  local -n kt=$1_T km=$1_M kc=$1_C
  if [[ -z $kt ]] || awk -v a="$2" -v b="$kt" 'BEGIN { exit !(a < b) }'; then kt=$2; fi
  if ((${3%.*} > km)); then km=${3%.*}; fi
  if [[ -z $kc ]] || awk -v a="$4" -v b="$kc" 'BEGIN { exit !(a < b) }'; then kc=$4; fi
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

# label ext video-encoder audio-encoder
CASES=("MP4 mp4 libx264 aac" "AVI avi mpeg4 libmp3lame" "WMV wmv wmv2 wmav2" "MP3 mp3 - libmp3lame")

ffmpeg_args() {  # video audio output
  local video=$1 audio=$2 out=$3
  if [[ $video == - ]]; then
    echo "-nostdin -y -loglevel error -i $SRC -vn -c:a $audio $out"
  else
    echo "-nostdin -y -loglevel error -i $SRC -c:v $video -c:a $audio $out"
  fi
}
format_of() { [[ $1 == - ]] && echo "x::$2" || echo "x:$1:$2"; }

echo
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(uname -sr)"
echo "FFmpeg: $(ffmpeg -version | head -1)"
echo
printf "%-34s %10s %10s %8s %8s %10s\n" "case" "ours" "ffmpeg" "ratio" "goal" "CPU ratio"

mem_rows=()
for c in "${CASES[@]}"; do
  wanted single || break
  read -r label ext video audio <<<"$c"
  [[ $SINGLE == all || $SINGLE == "$label" ]] || continue
  run_ff() { measure ffmpeg $(ffmpeg_args "$video" "$audio" "$WORK/ff.$ext"); }
  run_us() { measure "$BENCH" 1 "$(format_of "$video" "$audio")" "$SRC" "$WORK/us.$ext"; }
  compare run_ff run_us
  t_ff=$A_T m_ff=$A_M c_ff=$A_C t_us=$B_T m_us=$B_M c_us=$B_C
  goal="<= 1.02"
  [[ $label == MP4 || $label == AVI || $label == WMV ]] && goal="<= 0.97"
  printf "%-34s %9.2fs %9.2fs %8s %8s %10s\n" "$label one file, time" "$t_us" "$t_ff" "$(ratio "$t_us" "$t_ff")" "$goal" \
    "$(ratio "$c_us" "$c_ff")"
  mem_rows+=("$label|$m_us|$m_ff")
done

# Today's video formats, ours with the catalogue's row against the ffmpeg tool with the same
# encoders and settings (the engine's presets and quality levels, the GIF's scale, rate and palette).
# For HEVC and AV1 the conversion must also take under 3x the clip's 20 s.
GIF_FILTERS="scale='trunc(min(480,iw*sar)/2)*2':'trunc(ow/dar/2)*2',setsar=1,fps=15,split[picture][stats];[stats]trim=duration=30,palettegen[palette];[picture][palette]paletteuse"
TODAY=("WebM|webm|-c:v libvpx-vp9 -deadline good -cpu-used 5 -row-mt 1 -crf 32 -b:v 0 -c:a libopus"
  "HEVC|hevc.mp4|-c:v libx265 -preset fast -crf 28 -tag:v hvc1 -c:a aac"
  "AV1|av1.mkv|-c:v libsvtav1 -preset 8 -crf 35 -c:a libopus"
  "GIF|gif|-vf $GIF_FILTERS -c:v gif -an")
for c in "${TODAY[@]}"; do
  wanted today || break
  IFS='|' read -r label ext args <<<"$c"
  [[ $SINGLE == all || $SINGLE == "$label" ]] || continue
  name=${label,,}
  [[ $label == HEVC ]] && name=hevc
  run_ff() { measure ffmpeg -nostdin -y -loglevel error -i "$SRC" $args "$WORK/ff.$ext"; }
  run_us() { measure "$BENCH" 1 "row:$name" "$SRC" "$WORK/us.$ext"; }
  compare run_ff run_us
  t_ff=$A_T m_ff=$A_M c_ff=$A_C t_us=$B_T m_us=$B_M c_us=$B_C
  printf "%-34s %9.2fs %9.2fs %8s %8s %10s\n" "$label one file, time" "$t_us" "$t_ff" "$(ratio "$t_us" "$t_ff")" "<= 1.00" \
    "$(ratio "$c_us" "$c_ff")"
  if [[ $label == HEVC || $label == AV1 ]]; then
    printf "%-34s %9.2fs %9.2fs %8s %8s\n" "  $label time / clip length" "$t_us" "20.00" "$(ratio "$t_us" 20)" "< 3"
  fi
  mem_rows+=("$label|$m_us|$m_ff")
done

# Scheduling: MP4 files two at a time, one run of ours against ffmpeg processes two at a time
# (the next starts as soon as one ends, as our queue does). Four files keep both cores busy to the
# end; three leave one conversion alone at the end.
ffmpeg_pool() {  # count; prints "<seconds> <highest peak KiB of one process> <CPU seconds of all>"
  local count=$1 start i
  rm -f "$WORK"/mem*
  start=$(date +%s.%N)
  for ((i = 1; i <= count; i++)); do
    if ((i > 2)); then wait -n; fi
    /usr/bin/time -f "%M %U %S" -o "$WORK/mem$i" ffmpeg $(ffmpeg_args libx264 aac "$WORK/ffq$i.mp4") >/dev/null 2>&1 &
  done
  wait
  echo "$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')" \
    "$(cat "$WORK"/mem* | awk '{ if ($1 > m) m = $1; c += $2 + $3 } END { printf "%d %.2f", m, c }')"
}
outputs() { for ((i = 1; i <= $1; i++)); do echo "$WORK/q$i.mp4"; done; }
for count in 4 3; do
  wanted batch || break
  run_ff() { ffmpeg_pool "$count"; }
  run_us() { measure "$BENCH" 2 x:libx264:aac "$SRC" $(outputs "$count"); }
  compare run_ff run_us
  t_ff=$A_T m_ff=$A_M c_ff=$A_C t_us=$B_T m_us=$B_M c_us=$B_C
  goal="<= 0.86"
  [[ $count == 4 ]] || goal="info"
  printf "%-34s %9.2fs %9.2fs %8s %8s %10s\n" "$count x MP4, 2 at a time, time" "$t_us" "$t_ff" "$(ratio "$t_us" "$t_ff")" \
    "$goal" "$(ratio "$c_us" "$c_ff")"
  [[ $count == 4 ]] && mem_rows+=("MP4 2 at a time (per conversion)|$((m_us / 2))|$m_ff")
done

# The engine's thread choice against fixed ones, four MP4 files two at a time: the media core with
# one thread per encoder, and with FFmpeg's choice.
for threads in 1 0; do
  wanted threads || break
  run_core() { measure "$BENCH" --core-threads "$threads" 2 x:libx264:aac "$SRC" $(outputs 4); }
  run_us() { measure "$BENCH" 2 x:libx264:aac "$SRC" $(outputs 4); }
  compare run_us run_core
  label="  same, threads=$threads vs ours"
  [[ $threads == 0 ]] && label="  same, FFmpeg's threads vs ours"
  printf "%-34s %9.2fs %9.2fs %8s %8s %10s\n" "$label" "$B_T" "$A_T" "$(ratio "$B_T" "$A_T")" "info" \
    "$(ratio "$B_C" "$A_C")"
done

# Copying what needs no conversion: H.264/AAC MP4 into MKV, MOV and MP4, against converting the
# same clip (ours, to MP4). "speed-up" is converting time / copying time; the packets of each
# stream are compared with the source's by the ffmpeg tool's streamhash.
stream_hashes() { ffmpeg -nostdin -loglevel error -i "$1" -map 0:v:0 -map 0:a:0 -c copy -f streamhash -hash md5 - | cut -d, -f3 | tr '\n' ' '; }
if wanted copy; then
  run_convert() { measure "$BENCH" 1 x:libx264:aac "$SRC" "$WORK/conv.mp4"; }
  read -r t_conv _ c_conv <<<"$(run_convert)"
  source_hashes=$(stream_hashes "$SRC")
  for ext in mkv mov mp4; do
    run_copy() { measure "$BENCH" 1 copy:: "$SRC" "$WORK/copy.$ext"; }
    run_ffcopy() { measure ffmpeg -nostdin -y -loglevel error -i "$SRC" -c copy "$WORK/ffcopy.$ext"; }
    compare run_ffcopy run_copy
    same="packets identical"
    [[ $(stream_hashes "$WORK/copy.$ext") == "$source_hashes" ]] || same="PACKETS DIFFER"
    printf "%-34s %9.2fs %9.2fs %8s %8s %10s  %s\n" "MP4 to ${ext^^} copy, speed-up" "$B_T" "$t_conv" \
      "$(ratio "$t_conv" "$B_T")" ">= 20" "$(ratio "$c_conv" "$B_C")" "$same"
    printf "%-34s %9.2fs %9.2fs %8s %8s %10s\n" "  same, against ffmpeg -c copy" "$B_T" "$A_T" "$(ratio "$B_T" "$A_T")" \
      "info" "$(ratio "$B_C" "$A_C")"
  done
fi

# Text subtitles burned into the picture: the clip with an SRT track (a two-line cue every second)
# to MP4, against the same conversion without them and against the ffmpeg tool's subtitles filter.
if wanted burn; then
  for ((i = 0; i < 20; i++)); do
    printf "%d\n00:00:%02d,000 --> 00:00:%02d,900\nLine %d of the dialogue,\nsaid on two lines\n\n" $((i + 1)) "$i" "$i" "$i"
  done >"$WORK/dialogue.srt"
  SUBS=$WORK/subtitled.mkv
  ffmpeg -nostdin -y -hide_banner -loglevel error -i "$SRC" -i "$WORK/dialogue.srt" -map 0 -map 1 -c copy "$SUBS"
  run_plain() { measure "$BENCH" 1 x:libx264:aac "$SUBS" "$WORK/plain.mp4"; }
  run_burn() { measure "$BENCH" 1 burn:libx264:aac "$SUBS" "$WORK/burn.mp4"; }
  run_ffburn() {
    measure ffmpeg -nostdin -y -loglevel error -i "$SUBS" -vf "subtitles=$SUBS" -c:v libx264 -c:a aac \
      "$WORK/ffburn.mp4"
  }
  compare run_plain run_burn
  printf "%-34s %9.2fs %9.2fs %8s %8s %10s\n" "MKV+SRT to MP4, text burned in" "$B_T" "$A_T" \
    "$(ratio "$B_T" "$A_T")" "<= 1.10" "$(ratio "$B_C" "$A_C")"
  compare run_ffburn run_burn
  printf "%-34s %9.2fs %9.2fs %8s %8s %10s\n" "  same, against ffmpeg subtitles=" "$B_T" "$A_T" \
    "$(ratio "$B_T" "$A_T")" "<= 1.00" "$(ratio "$B_C" "$A_C")"
fi

# A second sound track costs no more than its own encoding: the clip with a second AAC track into
# MP4 (both tracks converted), against the ffmpeg tool converting every track (-map 0); and the
# time the second track adds, ours against the tool's.
if wanted tracks; then
  SRC2=$WORK/two_tracks.mkv
  ffmpeg -nostdin -y -hide_banner -loglevel error -i "$SRC" \
    -f lavfi -i sine=frequency=880:sample_rate=44100:duration=20 -map 0 -map 1 -c:v copy -c:a:0 copy \
    -c:a:1 aac -ac 2 -metadata:s:a:0 language=eng -metadata:s:a:1 language=jpn "$SRC2"
  run_ff1() { measure ffmpeg -nostdin -y -loglevel error -i "$SRC" -c:v libx264 -c:a aac "$WORK/ff1.mp4"; }
  run_us1() { measure "$BENCH" 1 x:libx264:aac "$SRC" "$WORK/us1.mp4"; }
  run_ff2() { measure ffmpeg -nostdin -y -loglevel error -i "$SRC2" -map 0 -c:v libx264 -c:a aac "$WORK/ff2.mp4"; }
  run_us2() { measure "$BENCH" 1 x:libx264:aac "$SRC2" "$WORK/us2.mp4"; }
  compare run_ff1 run_us1
  t_ff1=$A_T t_us1=$B_T
  compare run_ff2 run_us2
  t_ff2=$A_T m_ff=$A_M c_ff=$A_C t_us2=$B_T m_us=$B_M c_us=$B_C
  tracks=$(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$WORK/us2.mp4" | wc -l)
  printf "%-34s %9.2fs %9.2fs %8s %8s %10s  %s\n" "MP4 two sound tracks, time" "$t_us2" "$t_ff2" \
    "$(ratio "$t_us2" "$t_ff2")" "<= 1.02" "$(ratio "$c_us" "$c_ff")" "$tracks sound tracks written"
  add_us=$(awk -v a="$t_us2" -v b="$t_us1" 'BEGIN { printf "%.2f", a - b }')
  add_ff=$(awk -v a="$t_ff2" -v b="$t_ff1" 'BEGIN { printf "%.2f", a - b }')
  printf "%-34s %9.2fs %9.2fs %8s %8s\n" "  time the second track adds" "$add_us" "$add_ff" "$(ratio "$add_us" "$add_ff")" \
    "<= 1.00"
  mem_rows+=("MP4 two sound tracks|$m_us|$m_ff")
fi

echo
printf "%-34s %9s %9s %8s %8s\n" "peak memory per conversion" "ours" "ffmpeg" "ratio" "goal"
for row in "${mem_rows[@]}"; do
  IFS='|' read -r label m_us m_ff <<<"$row"
  printf "%-34s %7sKiB %7sKiB %8s %8s\n" "$label" "$m_us" "$m_ff" "$(ratio "$m_us" "$m_ff")" "<= 1.00"
done
echo
echo "Time ratios: ours / ffmpeg (lower is better); the 'same' rows: the fixed choice / ours."
echo "Copy rows: ours copying against ours converting (the 'ffmpeg' column is the converting time)."
echo "Burn row: ours burning the text in against ours without it (the 'ffmpeg' column); then against ffmpeg."
echo "CPU ratio: our CPU time (user + system) / ffmpeg's, steadier than wall time on a busy machine."
echo "Memory: peak resident set of the process (ours: divided by the conversions running at once)."
