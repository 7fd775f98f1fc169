#!/usr/bin/env bash
# `quenlor-cli dedup` on 100,000 generated link records (a third of the links repeated)
# against `awk '!s[$2]++'` (the first row of every link, no choosing): whole processes,
# median wall time of 30 runs each alternating, peak memory, and the ratio (goal within 2x).
# With a second quenlor-cli (an older build) its figures are printed too and its output
# must be byte for byte the same.
# Usage: bench/compare_dedup.sh [path/to/quenlor-cli] [reference quenlor-cli] [rows]
set -euo pipefail
cd "$(dirname "$0")/.."
cli="${1:-build-bench/bin/quenlor-cli}"
ref="${2:-}"
rows="${3:-100000}"
[[ -x "$cli" ]] || { echo "no quenlor-cli at $cli"; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 bench/gen_records.py "$work/rows.tsv" "$rows"
echo "input: $rows records, $(stat -c %s "$work/rows.tsv") bytes, $("$cli" dedup "$work/rows.tsv" | wc -l) kept"
peak() { /usr/bin/time -f %M "$@" "$work/rows.tsv" 2>&1 >/dev/null | tail -1; }
cmds=(-- "$cli" dedup "$work/rows.tsv" -- awk '!s[$2]++' "$work/rows.tsv")
if [[ -n "$ref" ]]; then
  "$cli" dedup "$work/rows.tsv" > "$work/new"; "$ref" dedup "$work/rows.tsv" > "$work/old"
  "$cli" dedup --json "$work/rows.tsv" > "$work/new.json"; "$ref" dedup --json "$work/rows.tsv" > "$work/old.json"
  cmp -s "$work/new" "$work/old" && cmp -s "$work/new.json" "$work/old.json" || { echo "output differs from $ref"; exit 1; }
  echo "output (text and JSON) the same as $ref"
  cmds+=(-- "$ref" dedup "$work/rows.tsv")
fi
mapfile -t res < <(python3 bench/proctime.py 30 "${cmds[@]}")
tq=${res[0]% *} ta=${res[1]% *}
echo "quenlor-cli dedup: ${tq}s, peak $(peak "$cli" dedup) KiB"
echo "awk '!s[\$2]++':   ${ta}s, peak $(peak awk '!s[$2]++') KiB"
echo "ratio: $(awk "BEGIN{printf \"%.2f\", $tq / $ta}")x (goal <= 2x)"
if [[ -n "$ref" ]]; then
  tr=${res[2]% *}
  echo "reference $ref: ${tr}s, peak $(peak "$ref" dedup) KiB, ratio to awk $(awk "BEGIN{printf \"%.2f\", $tr / $ta}")x"
fi
