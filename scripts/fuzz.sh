#!/usr/bin/env bash
# Developer check, not part of scripts/test.sh: converts damaged copies of small everyday files with
# brelvane-convert, under glibc's heap checks, and sorts what happens to each:
#   crash     ended by a signal (a heap check aborts with SIGABRT)
#   hang      still running at the time-out, writing little
#   runaway   output or temporary file far larger than its source, or lasting far longer
#   unstopped SIGTERM sent to a hang or runaway was not honoured within 2 s (counted with it too)
#   stray     a temporary file left in the output folder after the program ended by itself
#   false     exit 0, but the output does not open, lacks a stream the source and the format have,
#             or is far shorter than what ffprobe decodes from the same damaged file
#   failed    exit 1 with a message (a clean refusal)
#   converted exit 0 and the output checks out
# Every damaged copy follows from its seed: the source fixture, the output format (each of the 24 in
# turn) and the damage (bits flipped, regions zeroed or filled with noise, truncation, chunks doubled
# or dropped, MP4 box headers changed, FLV tag time stamps thrown ahead).
#
#   bash scripts/fuzz.sh                      # seeds 0..999, build/bin/brelvane-convert
#   FIRST=1000 COUNT=500 bash scripts/fuzz.sh
#   SEED=417 KEEP=1 bash scripts/fuzz.sh      # one seed again; keeps its files and prints its log
#   BIN=build-release/bin/brelvane-convert TIMEOUT=20 bash scripts/fuzz.sh
#
# Prints one line for every seed that is not "failed" or "converted", then the counts by class;
# exits non-zero when there was a crash, hang, runaway, stray file or false success.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export FUZZ_BIN=${BIN:-$root/build/bin/brelvane-convert}
export FUZZ_FIRST=${SEED:-${FIRST:-0}}
export FUZZ_COUNT=${COUNT:-1000}
[ -n "${SEED:-}" ] && FUZZ_COUNT=1
export FUZZ_TIMEOUT=${TIMEOUT:-15}
export FUZZ_KEEP=${KEEP:-0}
export FUZZ_WORK=${WORK:-$root/build/fuzz}
[ -x "$FUZZ_BIN" ] || { echo "no $FUZZ_BIN: build the brelvane-convert target first" >&2; exit 2; }
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null && command -v python3 >/dev/null ||
  { echo "needs ffmpeg, ffprobe and python3" >&2; exit 2; }
mkdir -p "$FUZZ_WORK/fixtures"
# A copy of the program and what it loads beside it, so that a rebuild during the run changes nothing.
bin_dir=$(dirname "$FUZZ_BIN")
rm -rf "$FUZZ_WORK/bin" && mkdir -p "$FUZZ_WORK/bin"
for part in "$(basename "$FUZZ_BIN")" avlib hooks f.txt; do
  [ -e "$bin_dir/$part" ] && cp -r "$bin_dir/$part" "$FUZZ_WORK/bin/"
done
export FUZZ_BIN=$FUZZ_WORK/bin/$(basename "$FUZZ_BIN")

# The fixtures: tiny versions of the tests' everyday clips, made once.
make_fixture() {
  local name=$1
  shift
  [ -s "$FUZZ_WORK/fixtures/$name" ] && return 0
  ffmpeg -y -hide_banner -loglevel error "$@" "$FUZZ_WORK/fixtures/$name" || exit 2
}
v="-f lavfi -i testsrc=size=160x120:rate=25:duration=2"
a="-f lavfi -i sine=frequency=440:sample_rate=22050:duration=2"
a48="-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2"
make_fixture small.flv $v $a -ac 1 -c:v flv1 -c:a libmp3lame
make_fixture xvid_mp3.avi $v $a -ac 2 -c:v mpeg4 -vtag XVID -q:v 5 -c:a libmp3lame -b:a 64k
make_fixture divx_ac3.avi $v $a48 -ac 2 -c:v mpeg4 -vtag DIVX -q:v 5 -c:a ac3 -b:a 96k
make_fixture phone.mp4 $v $a -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 48k
make_fixture portrait.mov -f lavfi -i testsrc=size=120x160:rate=30:duration=2 $a48 -ac 1 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 48k -metadata:s:v rotate=90
make_fixture recording.mkv $v $a -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a libmp3lame -b:a 64k
make_fixture recording.ts $v $a48 -c:v mpeg2video -q:v 5 -c:a mp2 -b:a 96k
make_fixture programme.mpg $v $a48 -c:v mpeg2video -q:v 5 -c:a mp2 -b:a 96k -f vob
make_fixture camera.avi $v $a -c:v mjpeg -q:v 8 -c:a pcm_s16le
make_fixture clip.wmv $v $a -c:v wmv2 -q:v 8 -c:a wmav2 -b:a 48k
make_fixture clip.ogv $v $a -c:v libtheora -q:v 5 -c:a libvorbis -q:a 2
make_fixture song.aac $a -c:a aac -b:a 48k
make_fixture song.mp3 $a -c:a libmp3lame -b:a 64k
make_fixture song.wav $a -c:a pcm_s16le
make_fixture song.flac $a -c:a flac

exec nice -n 10 python3 - <<'PY'
import json, os, random, shutil, signal, subprocess, sys, time

BIN = os.environ["FUZZ_BIN"]
FIRST = int(os.environ["FUZZ_FIRST"])
COUNT = int(os.environ["FUZZ_COUNT"])
TIMEOUT = float(os.environ["FUZZ_TIMEOUT"])
KEEP = os.environ["FUZZ_KEEP"] == "1"
WORK = os.environ["FUZZ_WORK"]
FIXTURES = sorted(os.listdir(os.path.join(WORK, "fixtures")))
FORMATS = ["VCD", "SVCD", "DVD", "3GP", "AVI", "FLV", "iPod", "MKV", "MOV", "MP4", "OGG", "PSP",
           "RM10", "RM20", "SWF", "WMV", "M1V", "M2V", "AAC", "AC3", "MP2", "MP3", "WAV", "WMA"]
AUDIO_FORMATS = {"AAC", "AC3", "MP2", "MP3", "WAV", "WMA"}
SILENT_FORMATS = {"M1V", "M2V"}
CLEAN_SEC = 2.0  # every fixture lasts 2 s
ENV = dict(os.environ, LD_PRELOAD="libc_malloc_debug.so.0", GLIBC_TUNABLES="glibc.malloc.check=3")


# --- damage -------------------------------------------------------------------------------------

def mp4_boxes(data, start=0, end=None, depth=0):
    """Offsets of the box headers of an MP4/MOV, the containers' children included."""
    end = len(data) if end is None else end
    found, pos = [], start
    while pos + 8 <= end and depth < 6:
        size = int.from_bytes(data[pos:pos + 4], "big")
        kind = bytes(data[pos + 4:pos + 8])
        if size < 8 or pos + size > end:
            break
        found.append(pos)
        if kind in (b"moov", b"trak", b"mdia", b"minf", b"stbl", b"edts", b"dinf", b"udta"):
            found += mp4_boxes(data, pos + 8, pos + size, depth + 1)
        pos += size
    return found


def flv_tags(data):
    """Offsets of the FLV tags' headers."""
    found, pos = [], 13
    while pos + 11 <= len(data):
        found.append(pos)
        pos += 11 + int.from_bytes(data[pos + 1:pos + 4], "big") + 4
    return found


def damage(data, rng, name):
    data = bytearray(data)
    notes = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        kinds = ["flip", "zero", "noise", "truncate", "double", "drop"]
        if name.endswith((".mp4", ".mov")):
            kinds += ["box", "box"]
        if name.endswith(".flv"):
            kinds += ["flvtime", "flvtime"]
        kind = rng.choice(kinds)
        n = len(data)
        if n < 64:
            break
        at = rng.randrange(n)
        span = max(1, int(n * rng.choice([0.001, 0.01, 0.05, 0.2])))
        if kind == "flip":
            bits = rng.randint(1, 24)
            for _ in range(bits):
                data[rng.randrange(n)] ^= 1 << rng.randrange(8)
            notes.append(f"flip {bits} bits")
        elif kind in ("zero", "noise"):
            for i in range(at, min(n, at + span)):
                data[i] = 0 if kind == "zero" else rng.randrange(256)
            notes.append(f"{kind} {span} B at {at}")
        elif kind == "truncate":
            keep = int(n * rng.uniform(0.05, 0.97))
            del data[keep:]
            notes.append(f"truncate to {keep}")
        elif kind == "double":
            data[at + span:at + span] = data[at:at + span]
            notes.append(f"double {span} B at {at}")
        elif kind == "drop":
            del data[at:at + span]
            notes.append(f"drop {span} B at {at}")
        elif kind == "box":
            boxes = mp4_boxes(data)
            if not boxes:
                continue
            pos = rng.choice(boxes)
            how = rng.choice(["size", "size0", "size1", "type", "grow"])
            if how == "size":
                data[pos:pos + 4] = rng.randrange(1 << 32).to_bytes(4, "big")
            elif how == "size0":
                data[pos:pos + 4] = (0).to_bytes(4, "big")
            elif how == "size1":
                data[pos:pos + 4] = (1).to_bytes(4, "big")
            elif how == "grow":
                size = int.from_bytes(data[pos:pos + 4], "big")
                data[pos:pos + 4] = max(0, min((1 << 32) - 1, size + rng.randint(-64, 64))).to_bytes(4, "big")
            else:
                data[pos + 4 + rng.randrange(4)] = rng.randrange(32, 127)
            notes.append(f"box {bytes(data[pos + 4:pos + 8])!r} at {pos}: {how}")
        elif kind == "flvtime":
            tags = flv_tags(data)
            if not tags:
                continue
            pos = rng.choice(tags)
            if rng.random() < 0.5:
                data[pos + 7] = rng.randrange(1, 256)  # the time stamp's high byte: hours to days ahead
            else:
                data[pos + 4:pos + 7] = rng.randrange(1 << 24).to_bytes(3, "big")
            notes.append(f"flv tag time at {pos}")
    return bytes(data), "; ".join(notes) or "none"


# --- judging ------------------------------------------------------------------------------------

def decoded_seconds(path):
    """Seconds of the first video and the first audio stream that decode, by frame durations."""
    try:
        out = subprocess.run(
            ["ffprobe", "-v", "quiet", "-of", "json", "-show_entries",
             "frame=stream_index,media_type,pkt_duration_time,nb_samples:stream=index,sample_rate", path],
            capture_output=True, timeout=30).stdout
        probed = json.loads(out or b"{}")
        frames = probed.get("frames", [])
        rates = {s.get("index"): int(s.get("sample_rate", 0) or 0) for s in probed.get("streams", [])}
    except (subprocess.TimeoutExpired, ValueError):
        return None
    first, total = {}, {"video": 0.0, "audio": 0.0}
    for f in frames:
        kind = f.get("media_type")
        if kind not in total or first.setdefault(kind, f.get("stream_index")) != f.get("stream_index"):
            continue
        if kind == "audio" and rates.get(f.get("stream_index")):
            total[kind] += int(f.get("nb_samples", 0)) / rates[f["stream_index"]]
        else:
            try:
                total[kind] += float(f.get("pkt_duration_time", 0) or 0) or 0.04
            except ValueError:
                total[kind] += 0.04
    return total


def false_success(source, output, fmt):
    if output is None or os.path.getsize(output) == 0:
        return "no output"
    got = decoded_seconds(output)
    if got is None or (got["video"] == 0 and got["audio"] == 0):
        return "output does not decode"
    want = decoded_seconds(source) or {"video": 0.0, "audio": 0.0}
    for kind in ("video", "audio"):
        if kind == "video" and fmt in AUDIO_FORMATS or kind == "audio" and fmt in SILENT_FORMATS:
            continue
        ref = min(want[kind], CLEAN_SEC)
        if ref >= 0.3 and got[kind] == 0:
            return f"no {kind} (source decodes {want[kind]:.2f} s)"
        if ref >= 0.3 and got[kind] < ref / 2 - 0.3:
            return f"{kind} {got[kind]:.2f} s of {want[kind]:.2f} s decoded from the source"
    return None


def folder_bytes(folder):
    total = 0
    for name in os.listdir(folder):
        try:
            total += os.path.getsize(os.path.join(folder, name))
        except OSError:
            pass
    return total


def convert(mutant, fmt, out_dir):
    """(class, detail) of one conversion."""
    source_bytes = os.path.getsize(mutant)
    limit = max(20 * source_bytes, 8 << 20)
    log = open(os.path.join(out_dir, "..", "log.txt"), "wb")
    proc = subprocess.Popen([BIN, "--format", fmt, "--out", out_dir + "/", mutant], stdout=log,
                            stderr=subprocess.STDOUT, env=ENV, start_new_session=True)
    started, verdict = time.monotonic(), None
    while proc.poll() is None:
        time.sleep(0.1)
        written = folder_bytes(out_dir)
        if written > limit:
            verdict = ("runaway", f"{written} B written from {source_bytes} B")
        elif time.monotonic() - started > TIMEOUT:
            verdict = ("hang", f"still running after {TIMEOUT:.0f} s, {written} B written")
        if verdict:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(2)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                verdict = (verdict[0], verdict[1] + "; SIGTERM not honoured within 2 s")
                return verdict + (True,)
            return verdict + (False,)
    log.close()
    rc = proc.returncode
    if rc < 0 or rc >= 128:
        return ("crash", f"exit {rc}", False)
    stray = [n for n in os.listdir(out_dir) if ".brelvane-" in n]
    if stray:
        return ("stray", ", ".join(stray), False)
    if rc != 0:
        return ("failed", "", False)
    outputs = [os.path.join(out_dir, n) for n in os.listdir(out_dir) if not n.startswith(".")]
    output = outputs[0] if outputs else None
    if output and os.path.getsize(output) > limit:
        return ("runaway", f"{os.path.getsize(output)} B written from {source_bytes} B", False)
    problem = false_success(mutant, output, fmt)
    if problem:
        return ("false", problem, False)
    got = decoded_seconds(output)
    if got and max(got.values()) > 3 * CLEAN_SEC + 5:
        return ("runaway", f"output lasts {max(got.values()):.0f} s", False)
    return ("converted", "", False)


counts = {k: 0 for k in ["crash", "hang", "runaway", "unstopped", "stray", "false", "failed", "converted"]}
started = time.monotonic()
for seed in range(FIRST, FIRST + COUNT):
    fixture = FIXTURES[(seed // len(FORMATS)) % len(FIXTURES)]
    fmt = FORMATS[seed % len(FORMATS)]
    rng = random.Random(seed)
    with open(os.path.join(WORK, "fixtures", fixture), "rb") as f:
        data, what = damage(f.read(), rng, fixture)
    case = os.path.join(WORK, f"seed{seed}")
    shutil.rmtree(case, ignore_errors=True)
    os.makedirs(os.path.join(case, "out"))
    mutant = os.path.join(case, "m" + str(seed) + os.path.splitext(fixture)[1])
    with open(mutant, "wb") as f:
        f.write(data)
    kind, detail, unstopped = convert(mutant, fmt, os.path.join(case, "out"))
    counts[kind] += 1
    counts["unstopped"] += unstopped
    if kind not in ("failed", "converted") or KEEP:
        print(f"seed {seed}: {kind} {fixture} -> {fmt} [{what}] {detail}", flush=True)
    if KEEP:
        sys.stdout.write(open(os.path.join(case, "log.txt"), errors="replace").read())
        print(f"kept in {case}")
    elif kind in ("failed", "converted"):
        shutil.rmtree(case, ignore_errors=True)
    else:
        shutil.rmtree(os.path.join(case, "out"), ignore_errors=True)  # the mutant and its log stay
    if (seed - FIRST + 1) % 50 == 0:
        print(f"... seeds {FIRST}..{seed}: " + ", ".join(f"{k} {v}" for k, v in counts.items()), flush=True)
minutes = (time.monotonic() - started) / 60
print(f"seeds {FIRST}..{FIRST + COUNT - 1} in {minutes:.1f} min: " +
      ", ".join(f"{k} {v}" for k, v in counts.items()))
bad = sum(counts[k] for k in ("crash", "hang", "runaway", "stray", "false"))
sys.exit(1 if bad else 0)
PY
