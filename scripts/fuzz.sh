#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and runs them side by side for a while.
# Usage: scripts/fuzz.sh [seconds-per-target]
# A target fails on a crash, a leak or an input that takes over 2 s (-timeout=2: every
# capture runs under a budget of under a second). Each target's last lines are shown,
# "Done N runs in S second(s)" among them; crashing or slow inputs are kept in
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
secs="${1:-20}"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENLOR_FUZZ=ON -DQUENLOR_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)"
shopt -s nullglob
mkdir -p build-fuzz/artifacts build-fuzz/logs
names=()
pids=()
for f in build-fuzz/fuzz/fuzz_*; do
  [[ -x "$f" && -f "$f" ]] || continue
  name="$(basename "$f")"
  mkdir -p "build-fuzz/corpus/$name"
  "$f" -max_total_time="$secs" -max_len=65536 -timeout=2 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/artifacts/$name-" "build-fuzz/corpus/$name" >"build-fuzz/logs/$name.log" 2>&1 &
  names+=("$name")
  pids+=("$!")
done
status=0
for i in "${!names[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  echo "== ${names[$i]} for ${secs}s (exit $rc)"
  tail -3 "build-fuzz/logs/${names[$i]}.log"
  [[ $rc -eq 0 ]] || status=1
done
exit $status
