#!/usr/bin/env bash
# Side by side with Debian's opencc: on 1 KB of text the whole process (median of many
# runs, the ratio printed; goal within 1.5x of opencc), and on the same ~20 MB of Chinese
# text wall time (best of 3) and peak memory of `quenlor-cli convert s2t|t2s` and of
# `opencc -c s2t.json|t2s.json`.
# Usage: bench/compare_opencc.sh [path/to/quenlor-cli] [size-MB]
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build/bin/quenlor-cli}"
size="${2:-20}"
command -v opencc >/dev/null || { echo "opencc is not installed"; exit 1; }
[[ -x "$cli" ]] || { echo "no quenlor-cli at $cli"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 tools/make_zh_corpus.py "$work/s.txt" "$size" >/dev/null
opencc -c s2t.json -i "$work/s.txt" -o "$work/t.txt"
echo "input: $(stat -c %s "$work/s.txt") bytes simplified, $(stat -c %s "$work/t.txt") bytes traditional"

# Prints "seconds peakKiB" of the best of three runs.
measure() {
  local best="" mem=""
  for _ in 1 2 3; do
    local out
    out=$( { /usr/bin/time -f "%e %M" "$@" >/dev/null; } 2>&1 | tail -1)
    local t=${out% *} m=${out#* }
    if [[ -z "$best" ]] || awk "BEGIN{exit !($t < $best)}"; then best=$t; mem=$m; fi
  done
  echo "$best $mem"
}

# Small inputs: the whole process is start-up and making the maps ready.
head -c 1024 "$work/s.txt" | iconv -f UTF-8 -t UTF-8 -c > "$work/s1k.txt"
opencc -c s2t.json -i "$work/s1k.txt" -o "$work/t1k.txt"
for dir in s2t t2s; do
  in="$work/s1k.txt"; [[ $dir == t2s ]] && in="$work/t1k.txt"
  { read -r tq _; read -r to _; } < <(python3 bench/proctime.py 60 -- "$cli" convert "$dir" "$in" -- opencc -c "$dir.json" -i "$in")
  echo "$dir on 1 KB, whole process (median of 60): quenlor-cli ${tq}s | opencc ${to}s | ratio $(awk "BEGIN{printf \"%.2f\", $tq / $to}")x (goal <= 1.5x)"
done

# The first conversion's map building: a one-character input.
read -r t_small m_small < <(measure bash -c "printf 后 | '$cli' convert s2t")
echo "quenlor-cli convert s2t on one character: ${t_small}s, peak ${m_small} KiB (start-up and map building)"

for dir in s2t t2s; do
  in="$work/s.txt"; [[ $dir == t2s ]] && in="$work/t.txt"
  read -r tq mq < <(measure "$cli" convert "$dir" "$in")
  read -r to mo < <(measure opencc -c "$dir.json" -i "$in")
  ratio=$(awk "BEGIN{printf \"%.2f\", ($tq > 0 ? $to / $tq : 0)}")
  echo "$dir: quenlor-cli ${tq}s peak ${mq} KiB | opencc ${to}s peak ${mo} KiB | speed ratio ${ratio}x | memory difference $(( (mq - mo) / 1024 )) MiB"
done
