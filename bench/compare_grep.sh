#!/usr/bin/env bash
# Link capture against `grep -oP` on generated forum-like texts of 10 MB and 100 MB: a
# typical rule (expression, domain, code and password keywords, remarks 前一行) against
# grep with the converted expression alone. Per size: grep's and the whole quenlor-cli
# links process's wall time (best of several runs; reading, decoding, indentation
# stripping, extraction and printing), their ratio, and quenlor-cli's peak memory against
# the size of the text; then the extraction engine in process on the 10 MB text (the median
# of bench_linkengine's BM_TypicalRuleOnFile, the whole text decoded at once, one thread)
# and the capture in pieces in process (BM_TypicalRuleInPiecesOnFile).
# (quenlor-cli captures more links than grep matches: the domain completes those written
# without scheme.)
# Usage: bench/compare_grep.sh [BUILD_DIR] [SIZES_MB...]   (default: build-bench, 10 100)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
shift || true
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(10 100)
cli="$build/bin/quenlor-cli"
bench="$build/bench/bench_linkengine"
[[ -x "$cli" && -x "$bench" ]] || { echo "no $cli or $bench (configure with -DQUENLOR_BENCH=ON -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
export LC_ALL=C.UTF-8
expr='https://pan.example/s/*'
converted='https://pan.example/s/[^\s]+'
rule=(--expr "$expr" --domain https://pan.example --code '提取码|密码' --password '解压密码|解压' --remarks 1)

best() { # runs command... : best wall time of 7 runs, in seconds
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

for mb in "${sizes[@]}"; do
  text="$tmp/forum$mb.txt"
  python3 "$here/gen_forum.py" "$text" "$mb"
  bytes=$(stat -c %s "$text")
  g=$(best grep -oP "$converted" "$text")
  q=$(best "$cli" links "${rule[@]}" "$text")
  peak=$( { /usr/bin/time -f '%M' "$cli" links "${rule[@]}" "$text" > "$tmp/out"; } 2>&1 | tail -1) # KiB
  links=$(wc -l < "$tmp/out")
  greps=$(grep -oP "$converted" "$text" | wc -l)
  rm -f "$tmp/out"
  echo "$mb MB text ($bytes bytes): grep matches $greps, links captured $links"
  echo "  grep -oP: ${g}s   quenlor-cli links: ${q}s   whole-process ratio: $(echo "scale=2; $q / $g" | bc)"
  echo "  peak: $(echo "scale=1; $peak / 1024" | bc) MB   peak-to-input ratio: $(echo "scale=2; $peak * 1024 / $bytes" | bc)"
  if [[ "$mb" == "${sizes[0]}" ]]; then
    e=$(QUENLOR_FORUM_TEXT="$text" "$bench" --benchmark_filter='^BM_TypicalRuleOnFile$' \
          --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
        awk -F, '/_median"/ { print $3 }')
    echo "  engine in process, whole text on one thread: $(echo "scale=4; $e / 1000" | bc)s   ratio: $(echo "scale=2; $e / 1000 / $g" | bc)"
    QUENLOR_FORUM_TEXT="$text" "$bench" --benchmark_filter='^BM_TypicalRuleInPiecesOnFile' --benchmark_format=csv \
        2>/dev/null | awk -F, '/InPieces/ { split($1, n, "/"); printf "  in pieces in process (decoding included), %s: %.4fs\n", n[2] == "1" ? "one thread" : "a thread per processor", $3 / 1000 }'

  fi
  rm -f "$text"
done
