#!/usr/bin/env bash
# Link capture against `grep -oP` on a generated 10 MB forum-like text: a typical rule
# (expression, domain, code and password keywords, remarks 前一行) against grep with the
# converted expression alone. Two figures: the extraction engine in process (the median of
# bench_linkengine's BM_TypicalRuleOnFile on the same file) and the whole quenlor-cli links
# process (reading, decoding, indentation stripping, extraction, printing), each divided
# by grep's whole-process time (best of several runs).
# Usage: bench/compare_grep.sh [BUILD_DIR]   (default: build-bench, a Release build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
cli="$build/bin/quenlor-cli"
bench="$build/bench/bench_linkengine"
[[ -x "$cli" && -x "$bench" ]] || { echo "no $cli or $bench (configure with -DQUENLOR_BENCH=ON -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
python3 "$here/gen_forum.py" "$tmp/forum.txt" 10
export LC_ALL=C.UTF-8
expr='https://pan.example/s/*'
converted='https://pan.example/s/[^\s]+'
rule=(--expr "$expr" --domain https://pan.example --code '提取码|密码' --password '解压密码|解压' --remarks 1)

best() { # command... : best wall time of 7 runs, in seconds
  local b=""
  for _ in 1 2 3 4 5 6 7; do
    local s e t
    # (a file, not /dev/null: grep stops at the first match when it writes to /dev/null)
    s=$(date +%s.%N); "$@" > "$tmp/out"; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [[ -z "$b" ]] || (( $(echo "$t < $b" | bc) )); then b=$t; fi
  done
  echo "$b"
}

g=$(best grep -oP "$converted" "$tmp/forum.txt")
q=$(best "$cli" links "${rule[@]}" "$tmp/forum.txt")
links=$("$cli" links "${rule[@]}" "$tmp/forum.txt" | wc -l)
greps=$(grep -oP "$converted" "$tmp/forum.txt" | wc -l)
# median real time of the engine on the file, in milliseconds
e=$(QUENLOR_FORUM_TEXT="$tmp/forum.txt" "$bench" --benchmark_filter='^BM_TypicalRuleOnFile$' \
      --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"/ { print $3 }')
echo "text: $(du -h "$tmp/forum.txt" | cut -f1), grep matches: $greps, links captured: $links"
echo "grep -oP: ${g}s"
echo "in process (engine): $(echo "scale=4; $e / 1000" | bc)s   ratio: $(echo "scale=2; $e / 1000 / $g" | bc)"
echo "whole process (quenlor-cli links): ${q}s   ratio: $(echo "scale=2; $q / $g" | bc)"
