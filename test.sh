#!/usr/bin/env bash
# Builds Quenlor and runs every test (display tests under a private Xvfb).
# Options: --sanitize also runs the core tests built with ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
jobs="$(nproc)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOR_TESTS=ON >/dev/null
cmake --build build -j"$jobs"

status=0
# Everything under one virtual display: widget tests use the offscreen platform, the
# X11 clipboard tests talk to this server with xclip. The Wayland clipboard tests start a
# headless compositor of their own; the desktop's own session is kept out of every test.
env -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1920x1080x24' ctest --test-dir build --output-on-failure -j"$jobs" || status=1

# The Windows clipboard backend, cross-compiled and run under Wine.
if [[ -x scripts/wine-tests.sh ]]; then scripts/wine-tests.sh || status=1; fi

if [[ "${1:-}" == "--sanitize" ]]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENLOR_SANITIZE=ON -DQUENLOR_GUI=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    env -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1920x1080x24' ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1
fi
exit $status
