#!/usr/bin/env bash
# quenlor-cli convert and stage: bytes, streams, files and exit codes (the conversions and
# stage steps are the library's case tables, run in test_cli_tables).
source "$(dirname "$0")/harness.sh"

check s2t-invalid-utf8 "$(printf '\xef\xbf\xbd龍' | hex)" "$(printf '\xff龙' | "$cli" convert s2t | hex)"
# A phrase split by the block boundary of the streaming reader (1 MiB).
head -c 1048575 /dev/zero | tr '\0' 'a' > "$tmp/大 文件.txt"; printf '头发' >> "$tmp/大 文件.txt"
check s2t-across-blocks "頭髮" "$("$cli" convert s2t "$tmp/大 文件.txt" | tail -c 6)"
check s2t-file-size "$(stat -c %s "$tmp/大 文件.txt")" "$("$cli" convert s2t "$tmp/大 文件.txt" | wc -c)"
printf 'x' > "$tmp/输入 一.txt"
check file-argument "ｘ" "$("$cli" convert b2q "$tmp/输入 一.txt")"
"$cli" convert nope </dev/null 2>/dev/null; check unknown-conversion-exit 2 $?
"$cli" convert 2>/dev/null; check no-conversion-exit 2 $?
"$cli" convert s2t "$tmp/没有 文件.txt" 2>/dev/null; check missing-file-exit 1 $?
check convert-help-exit 0 "$("$cli" convert --help >/dev/null; echo $?)"

out=$(printf 'a(b' | "$cli" stage --moment 1 --filter 1 --code 'a(b' 2>"$tmp/err"); rc=$?
check stage-invalid-exit 1 $rc
check stage-invalid-text-unchanged "a(b" "$out"
check stage-invalid-names-entry 1 "$(grep -c 'a(b' "$tmp/err")"
printf 'a' | "$cli" stage --filter 1 >/dev/null 2>&1; check stage-no-moment-exit 2 $?
printf 'a' | "$cli" stage --moment 3 >/dev/null 2>&1; check stage-bad-moment-exit 2 $?
printf 'a' | "$cli" stage --moment 1 --conversion 14 >/dev/null 2>&1; check stage-bad-conversion-exit 2 $?

finish
