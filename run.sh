#!/usr/bin/env bash
# Builds Quenlor into build/ (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOR_TESTS=OFF >/dev/null
cmake --build build --target quenlor quenlor-cli -j"$(nproc)"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "There is no display to show the window on; run it under a virtual one with:"
  echo "  xvfb-run -a -s '-screen 0 1920x1080x24' build/bin/quenlor"
  exit 1
fi
exec build/bin/quenlor
