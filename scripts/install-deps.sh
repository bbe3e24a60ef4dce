#!/usr/bin/env bash
# Installs, only when missing, every Debian package the build, the program and the tests need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git clang-format
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libavformat-dev libavcodec-dev libavfilter-dev libavutil-dev libswscale-dev libswresample-dev
  ffmpeg
  libgtest-dev
  nlohmann-json3-dev
  fonts-noto-cjk fontconfig
  xvfb xauth
  time parallel python3
  desktop-file-utils appstream dpkg-dev file
  man-db bash-completion lintian
  locales
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Locales that the tests run the program under (numbers, records and names must not change).
generate_locales() {
  local missing_locale=0
  for l in de_DE zh_CN; do
    if ! locale -a 2>/dev/null | grep -qx "$l.utf8"; then
      $SUDO sed -i "s/^# *$l.UTF-8 UTF-8/$l.UTF-8 UTF-8/" /etc/locale.gen
      missing_locale=1
    fi
  done
  if [ "$missing_locale" -eq 1 ]; then $SUDO locale-gen >/dev/null; fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  generate_locales
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
generate_locales
