#!/usr/bin/env bash
# Developer check, not part of scripts/test.sh: builds with ThreadSanitizer and runs the engine's,
# the window's and the command line's tests, then a batch of five files converted at the same
# time and stopped with Ctrl-C. Prints every race report; exits non-zero when there was one.
#
#   bash scripts/tsan.sh            # build-tsan/ beside build/
#   BUILD=/tmp/tsan bash scripts/tsan.sh
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD:-build-tsan}
jobs=${JOBS:-$(nproc)}
export QT_QPA_PLATFORM=offscreen
log_dir=$build/tsan-logs
flags="-fsanitize=thread -fno-omit-frame-pointer -g -O1"

echo "== build with ThreadSanitizer in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRELVANE_SANITIZE=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null || exit 1
cmake --build "$build" -j "$jobs" --target brelvane_engine brelvane-convert brelvane_window_tests \
  brelvane_window_exit_tests cli_tests cli_convert_tests brelvane_engine_library_tests brelvane_vcl_tests || exit 1

rm -rf "$log_dir" && mkdir -p "$log_dir"
# One report file per process; the run goes on past a report so that every one is seen.
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=0 second_deadlock_stack=1 history_size=4 log_path=$root/$log_dir/tsan"

echo "== tests: engine, window, command line"
ctest --test-dir "$build" --timeout 1800 --output-on-failure \
  -R '^(engine_library|vcl_component|window_tests|window_exit_tests|cli_tests|cli_convert_tests)$'
tests_status=$?

echo "== five files at the same time, stopped with Ctrl-C"
clips=$(mktemp -d)
trap 'rm -rf "$clips"' EXIT
for i in 1 2 3 4 5; do
  ffmpeg -y -hide_banner -loglevel error -f lavfi -i "testsrc=size=320x240:rate=25:duration=30" \
    -f lavfi -i "sine=frequency=$((200 * i)):duration=30" -c:v mpeg4 -q:v 8 -c:a mp2 -shortest \
    "$clips/clip$i.avi" || exit 1
done
mkdir "$clips/out"
"$build/bin/brelvane-convert" -j 5 --format mp4 --out "$clips/out/" "$clips"/clip?.avi \
  >"$log_dir/batch.out" 2>"$log_dir/batch.err" &
convert_pid=$!
# Ctrl-C once all five write.
for _ in $(seq 1 600); do
  [ "$(find "$clips/out" -name '.*.brelvane-*' -size +0 | wc -l)" -ge 5 ] && break
  sleep 0.1
done
kill -INT "$convert_pid"
wait "$convert_pid"
batch_status=$?
echo "brelvane-convert ended with $batch_status (1: stopped); kept:"
ls "$clips/out"
left=$(find "$clips/out" -name '.*.brelvane-*' | wc -l)

echo "== reports"
reports=$(cat "$log_dir"/tsan.* 2>/dev/null | grep -c 'WARNING: ThreadSanitizer' || true)
cat "$log_dir"/tsan.* 2>/dev/null
echo "ThreadSanitizer reports: $reports; test status: $tests_status; batch status: $batch_status; temporary files left: $left"
[ "$reports" -eq 0 ] && [ "$tests_status" -eq 0 ] && [ "$batch_status" -eq 1 ] && [ "$left" -eq 0 ]
