#!/usr/bin/env bash
# The start-up of each quenlor-cli command on a small input: how many shared objects the
# whole command loads (ld.so and libc counted) and the median wall time of the whole
# process (bench/proctime.py, the commands alternating), beside an empty C and an empty
# C++ program for scale.
# Usage: bench/startup.sh [path/to/quenlor-cli] [RUNS]   (default build-bench/bin/quenlor-cli, 60)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli="${1:-$here/../build-bench/bin/quenlor-cli}"
runs="${2:-60}"
[[ -x "$cli" ]] || { echo "no quenlor-cli at $cli"; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 "$here/../tools/make_zh_corpus.py" "$tmp/zh.txt" 1 >/dev/null
head -c 1024 "$tmp/zh.txt" | iconv -f UTF-8 -t UTF-8 -c >"$tmp/1k.txt"
printf '看这里 https://pan.example/s/abc 提取码: 1234\n' >"$tmp/share.txt"
printf '1\thttps://pan.example/s/a\tab12\t\tR\n2\thttps://pan.example/s/a\tab12\t\tR\n' >"$tmp/records.tsv"
printf '<b>x</b>' >"$tmp/fragment.html"
printf 'int main(){return 0;}\n' >"$tmp/empty.c"
cc -O2 "$tmp/empty.c" -o "$tmp/empty-c"
c++ -x c++ -O2 - -o "$tmp/empty-c++" <<<'#include <iostream>
int main() { std::cout << ""; }'

names=() commands=()
add() { # name command...
  names+=("$1")
  shift
  commands+=(-- "$@")
}
add "(empty C program)" "$tmp/empty-c"
add "(empty C++ program)" "$tmp/empty-c++"
add "--help" "$cli" --help
add "read" "$cli" read "$tmp/1k.txt"
add "convert t2s" "$cli" convert t2s "$tmp/1k.txt"
add "stage" "$cli" stage --moment 1 --convert 1 --conversion 3 "$tmp/1k.txt"
add "links" "$cli" links --expr 'https://pan.example/s/*' --code 提取码 "$tmp/share.txt"
add "dedup" "$cli" dedup "$tmp/records.tsv"
add "markup" "$cli" markup 'a <b>b</b>'
add "text" "$cli" text "$tmp/1k.txt"
add "numeral" "$cli" numeral 305
add "cfhtml --encode" "$cli" cfhtml --encode "$tmp/fragment.html"
add "clipboard --help" "$cli" clipboard --help
add "export txt" "$cli" export --format txt "$tmp/out.txt"

mapfile -t results < <(python3 "$here/proctime.py" "$runs" --stdin "$tmp/records.tsv" "${commands[@]}")
printf "%-22s %8s %9s\n" command objects ms
k=0
i=0
while ((i < ${#commands[@]})); do
  ((++i)) # the "--"
  argv=()
  while ((i < ${#commands[@]})) && [[ "${commands[i]}" != "--" ]]; do
    argv+=("${commands[i]}")
    ((++i))
  done
  # Each shared object the loader initialises.
  libs=$(LD_DEBUG=libs "${argv[@]}" <"$tmp/records.tsv" 2>&1 >/dev/null | grep -c 'calling init:' || true)
  read -r seconds _ <<<"${results[k]}"
  printf '%-22s %8s %9.2f\n' "${names[k]}" "$libs" "$(awk "BEGIN{print $seconds * 1000}")"
  ((++k))
done
