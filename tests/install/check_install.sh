#!/usr/bin/env bash
# Installs the build tree under a scratch prefix and packs it as a .deb, then checks what a user's
# machine would get: the layout, the links, the desktop entry and AppStream data, the package's
# files and dependencies, and brelvane-convert running from the prefix.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in lib/brelvane/brelvane lib/brelvane/brelvane-convert lib/brelvane/f.txt \
         lib/brelvane/avlib/libbrelvane_engine.so lib/brelvane/avlib/brelvane-worker \
         share/applications/com.brelvane.Brelvane.desktop \
         share/icons/hicolor/scalable/apps/com.brelvane.Brelvane.svg \
         share/metainfo/com.brelvane.Brelvane.metainfo.xml \
         share/man/man1/brelvane.1.gz share/man/man1/brelvane-convert.1.gz \
         share/bash-completion/completions/brelvane-convert \
         share/doc/brelvane/copyright share/doc/brelvane/changelog.gz; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
[ -d "$prefix/lib/brelvane/hooks" ] || fail "missing the hooks folder"
for p in brelvane brelvane-convert; do
  [ -L "$prefix/bin/$p" ] || fail "bin/$p is not a link"
  [ "$(readlink -f "$prefix/bin/$p")" = "$(readlink -f "$prefix/lib/brelvane/$p")" ] || fail "bin/$p points elsewhere"
done

desktop-file-validate "$prefix/share/applications/com.brelvane.Brelvane.desktop" || fail "desktop entry"
grep -q '^Exec=brelvane %F$' "$prefix/share/applications/com.brelvane.Brelvane.desktop" || fail "Exec line"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/com.brelvane.Brelvane.metainfo.xml" \
  || fail "AppStream metadata"

# Run through the link in bin, from elsewhere: the engine library is found beside the real file.
help=$(cd "$scratch" && "$prefix/bin/brelvane-convert" --help) || fail "--help from the prefix"
grep -q -- '--preset NAME' <<<"$help" || fail "--help lacks --preset"
presets=$(cd "$scratch" && XDG_DATA_HOME=$scratch/data "$prefix/bin/brelvane-convert" --list-presets) \
  || fail "--list-presets from the prefix"
grep -qx 'DVD PAL' <<<"$presets" || fail "--list-presets lacks the built-in presets"
# The manual pages render without a warning, and brelvane-convert's documents every flag of --help.
for page in brelvane brelvane-convert; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$prefix/share/man/man1/brelvane-convert.1.gz" 2>/dev/null | col -b)
for flag in $(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u); do
  grep -q -- "$flag\b" <<<"$manual" || fail "the manual page lacks $flag"
done
grep -q '"event":"progress"' <<<"$manual" || fail "the manual page does not show the JSON lines"

# Bash completion from the installed tree: flags, format names and preset names (a name with a
# space inserted quoted), from the programs themselves.
completion=$(cd "$scratch" && XDG_DATA_HOME=$scratch/data PATH="$prefix/bin:$PATH" bash -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  complete_words() {
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    COMPREPLY=(); _brelvane_convert brelvane-convert "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
    echo "$*: ${COMPREPLY[*]}"
  }
  complete_words brelvane-convert --wat
  complete_words brelvane-convert --format m
  complete_words brelvane-convert --preset D
  complete_words brelvane-convert --fps ""
  complete_words brelvane-convert --size 1920' _ "$prefix/share/bash-completion/completions/brelvane-convert") \
  || fail "bash completion: $completion"
expected="brelvane-convert --wat: --watermark-image --watermark-text --watermark-at --watermark-size --watermark-color --watermark-times --watch
brelvane-convert --format m: mkv mov mp4 m1v m2v mp2 mp3 m4a
brelvane-convert --preset D: DVD\\ PAL
brelvane-convert --fps : auto 10 15 25 30
brelvane-convert --size 1920: 1920x1080 1920x1200"
[ "$completion" = "$expected" ] || fail "bash completion gave:
$completion
instead of:
$expected"

libraries=$(ldd "$prefix/lib/brelvane/brelvane-convert")
grep -q "not found" <<<"$libraries" && fail "unresolved libraries: $libraries"
grep -q "=> $prefix/lib/brelvane/avlib/libbrelvane_engine.so" <<<"$libraries" \
  || fail "brelvane-convert does not load the engine beside it"
# A conversion from the prefix: the engine runs it in the worker beside it.
ffmpeg -v error -f lavfi -i sine=duration=0.5 "$scratch/tone.wav" || fail "cannot make a test tone"
(cd "$scratch" && "$prefix/bin/brelvane-convert" --format mp3 --out "$scratch" "$scratch/tone.wav" >/dev/null) \
  || fail "brelvane-convert from the prefix does not convert"
[ -s "$scratch/tone_(new).mp3" ] || fail "no output from the prefix's conversion"

# The package, from the same build tree.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >/dev/null
deb=$(ls "$scratch"/package/brelvane_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/lib/brelvane/brelvane ./usr/lib/brelvane/brelvane-convert ./usr/lib/brelvane/f.txt \
         ./usr/lib/brelvane/avlib/libbrelvane_engine.so ./usr/lib/brelvane/avlib/brelvane-worker \
         ./usr/bin/brelvane ./usr/bin/brelvane-convert \
         ./usr/share/applications/com.brelvane.Brelvane.desktop ./usr/share/metainfo/com.brelvane.Brelvane.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/com.brelvane.Brelvane.svg \
         ./usr/share/man/man1/brelvane.1.gz ./usr/share/man/man1/brelvane-convert.1.gz \
         ./usr/share/bash-completion/completions/brelvane-convert \
         ./usr/share/doc/brelvane/copyright ./usr/share/doc/brelvane/changelog.gz; do
  grep -q " $f\( ->\|$\)" <<<"$contents" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in libavcodec59 libavformat59 libavfilter8 libswscale6 libqt6widgets6 libqt6core6 libc6 qt6-qpa-plugins; do
  grep -q "\b$d\b" <<<"$depends" || fail "Depends lacks $d: $depends"
done
echo "package $(basename "$deb"): $(wc -l <<<"$contents") entries; Depends: $depends"

# Debian's own checks: no error; what else it says is printed for the record.
lintian --fail-on error --allow-root "$deb" || fail "lintian reports errors on the package"
echo "lintian: no error"
