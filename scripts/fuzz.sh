#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and runs each for a short while.
# Usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLOR_FUZZ=ON -DQUENLOR_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"
shopt -s nullglob
for f in build-fuzz/fuzz/fuzz_*; do
  [[ -x "$f" && -f "$f" ]] || continue
  echo "== $(basename "$f") for ${secs}s"
  mkdir -p "build-fuzz/corpus/$(basename "$f")"
  "$f" -max_total_time="$secs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    "build-fuzz/corpus/$(basename "$f")" 2>&1 | tail -3
done
