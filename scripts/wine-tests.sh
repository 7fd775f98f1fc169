#!/usr/bin/env bash
# Builds the Windows targets with mingw-w64 through the project's CMake files and runs their
# tests under Wine (CTest, with Wine as the cross-compiling emulator): the core's tests, the
# widget tests on Qt's offscreen platform, the Win32 clipboard tests and the command-line
# scripts against quenlor-cli.exe; then the zip's smoke test (scripts/wine-smoke.sh) and the
# installer's check (scripts/wine-installer-check.sh). Needs the dependency cache of
# scripts/windows-deps.sh for all of it; without the cache only the clipboard is built and
# tested (one line says so).
# Usage: scripts/wine-tests.sh [build-dir]   (default: build; the Windows build is BUILD/win64)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/${1:-build}/win64"
jobs="${QUENLOR_JOBS:-$(nproc)}"

for tool in x86_64-w64-mingw32-g++-posix cmake ninja; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "wine-tests: $tool is missing (scripts/deps.sh test installs it)"; exit 1
  fi
done
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
if [[ ! -x "$wine" ]]; then echo "wine-tests: wine64 is missing (scripts/deps.sh test installs it)"; exit 1; fi

deps="$(scripts/windows-deps.sh --print 2> >(grep -v 'no finished cache' >&2) || true)"
if [[ -z "$deps" ]]; then
  echo "wine-tests: no Windows dependency cache (scripts/windows-deps.sh builds it): only the clipboard is built and tested for Windows"
fi
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLOR_TESTS=ON -DQUENLOR_WIN_DEPS="$deps" >/dev/null
cmake --build "$out" -j"$jobs"

# One wineserver for the whole run in the build's own prefix (set up first, so that tests
# starting together do not race to make it), ended afterwards.
export WINEPREFIX="$out/wineprefix"
mkdir -p "$WINEPREFIX"
"$wineserver" -k >/dev/null 2>&1 || true # one left over from an interrupted run
"$wineserver" -p
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$out/wine-run" wineboot >/dev/null 2>&1 || true
status=0
ctest --test-dir "$out" --output-on-failure -j"$jobs" || status=1

# The program from its .zip: unpacked into a fresh folder and smoke-tested on Xvfb.
if [[ -n "$deps" ]]; then
  rm -rf "$out/packages" "$out/smoke"
  (cd "$out" && cpack -G ZIP >/dev/null)
  zip="$(ls "$out"/packages/Quenlor-*-win64.zip)"
  python3 -m zipfile -e "$zip" "$out/smoke"
  scripts/wine-smoke.sh "$out/smoke/$(basename "$zip" .zip)" "$out/smoke-shots" || status=1
  # The installer made from the same zip: installed, run and uninstalled under Wine.
  if command -v makensis >/dev/null 2>&1; then
    scripts/make-installer.sh "$zip" "$out/packages" >/dev/null
    scripts/wine-installer-check.sh "$out/packages/$(basename "$zip" .zip)-setup.exe" "$out/installer-shots" || status=1
  else
    echo "wine-tests: makensis is missing (scripts/deps.sh test installs nsis): the installer is not checked"
  fi
fi
exit $status
