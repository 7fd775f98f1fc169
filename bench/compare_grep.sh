#!/usr/bin/env bash
# Whole-process comparison of link capture with `grep -oP` on a generated 10 MB forum-like
# text: quenlor-cli links with a typical rule (expression, domain, code and password
# keywords, remarks 前一行) against grep with the converted expression alone.
# Usage: bench/compare_grep.sh [BUILD_DIR]   (default: build-bench, a Release build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
cli="$build/bin/quenlor-cli"
[[ -x "$cli" ]] || { echo "no $cli (configure with -DQUENLOR_BENCH=ON -DCMAKE_BUILD_TYPE=Release)"; exit 2; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
python3 "$here/gen_forum.py" "$tmp/forum.txt" 10
export LC_ALL=C.UTF-8
expr='https://pan.example/s/*'
converted='https://pan.example/s/[^\s]+'

best() { # command... : best wall time of 3 runs, in seconds
  local b=""
  for _ in 1 2 3; do
    local s e t
    # (a file, not /dev/null: grep stops at the first match when it writes to /dev/null)
    s=$(date +%s.%N); "$@" > "$tmp/out"; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [[ -z "$b" ]] || (( $(echo "$t < $b" | bc) )); then b=$t; fi
  done
  echo "$b"
}

g=$(best grep -oP "$converted" "$tmp/forum.txt")
q=$(best "$cli" links --expr "$expr" --domain https://pan.example --code '提取码|密码' \
          --password '解压密码|解压' --remarks 1 "$tmp/forum.txt")
links=$("$cli" links --expr "$expr" --domain https://pan.example --code '提取码|密码' \
          --password '解压密码|解压' --remarks 1 "$tmp/forum.txt" | wc -l)
greps=$(grep -oP "$converted" "$tmp/forum.txt" | wc -l)
echo "text: $(du -h "$tmp/forum.txt" | cut -f1), grep matches: $greps, links captured: $links"
echo "grep -oP: ${g}s   quenlor-cli links: ${q}s   ratio: $(echo "scale=2; $q / $g" | bc)"
