#!/usr/bin/env bash
# Installs the Debian packages Quenlor needs to build, run and test, when missing.
# Usage: scripts/deps.sh [run|test]   (test adds the test and CI tools)
set -euo pipefail

RUN_PACKAGES=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-translations-l10n libgl-dev
  libpcre2-dev libutfcpp-dev libuchardet-dev libsqlite3-dev libsqlitecpp-dev libxml2-dev
  libxlsxwriter-dev libxcb1-dev libxcb-xfixes0-dev libwayland-dev libwayland-bin fonts-wqy-microhei xdg-utils)
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev xvfb xauth xclip xdotool imagemagick
  clang-14 libclang-rt-14-dev g++-mingw-w64-x86-64-posix wine64 python3-openpyxl chromium opencc
  x11-utils sway wl-clipboard)

mode="${1:-run}"
wanted=("${RUN_PACKAGES[@]}")
if [[ "$mode" == "test" ]]; then wanted+=("${TEST_PACKAGES[@]}"); fi

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then exit 0; fi

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
elif command -v sudo >/dev/null 2>&1 && [[ -t 0 ]]; then
  SUDO=(sudo)
else
  echo "Cannot install packages (not root and no sudo). Run this as root, then try again:"
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
