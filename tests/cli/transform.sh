#!/usr/bin/env bash
# quenlor-cli convert and stage.
set -u
cli="$QUENLOR_CLI"
fail=0; pass=0
check() { # name expected actual
  if [[ "$2" == "$3" ]]; then pass=$((pass+1)); else fail=$((fail+1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}
hex() { od -An -tx1 | tr -d ' \n'; }
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

check s2t "頭髮很長" "$(printf '头发很长' | "$cli" convert s2t)"
check s2t-no-newline-added "$(printf '頭髮' | hex)" "$(printf '头发' | "$cli" convert s2t | hex)"
check t2s "打印机后台" "$(printf '印表機後臺' | "$cli" convert t2s)"
check s2t-keeps-line-ends "$(printf '後臺\r\n乾杯\n' | hex)" "$(printf '后台\r\n干杯\n' | "$cli" convert s2t | hex)"
check s2t-empty "" "$(printf '' | "$cli" convert s2t | hex)"
check s2t-astral "$(printf '\xf0\xa1\x9e\xb5' | hex)" "$(printf '㛟' | "$cli" convert s2t | hex)"
check s2t-invalid-utf8 "$(printf '\xef\xbf\xbd龍' | hex)" "$(printf '\xff龙' | "$cli" convert s2t | hex)"
# A phrase split by the block boundary of the streaming reader (1 MiB).
head -c 1048575 /dev/zero | tr '\0' 'a' > "$tmp/big.txt"; printf '头发' >> "$tmp/big.txt"
check s2t-across-blocks "頭髮" "$("$cli" convert s2t "$tmp/big.txt" | tail -c 6)"
check s2t-file-size "$(stat -c %s "$tmp/big.txt")" "$("$cli" convert s2t "$tmp/big.txt" | wc -c)"
check q2b "ABC123 x" "$(printf 'ＡＢＣ１２３\xe3\x80\x80x' | "$cli" convert q2b)"
check q2b-digit "Ａ1" "$(printf 'Ａ１' | "$cli" convert q2b-digit)"
check b2q-punct "，a" "$(printf ',a' | "$cli" convert b2q-punct)"
check html-name "a&amp;b&lt;c" "$(printf 'a&b<c' | "$cli" convert html-name)"
check html-code "&#160;" "$(printf ' ' | "$cli" convert html-code)"
check html-unescape "&gt;" "$(printf '&amp;gt;' | "$cli" convert html-unescape)"
check width "7" "$(printf 'abc中文' | "$cli" convert width)"
printf 'x' > "$tmp/in.txt"
check file-argument "ｘ" "$("$cli" convert b2q "$tmp/in.txt")"
"$cli" convert nope </dev/null 2>/dev/null; check unknown-conversion-exit 2 $?
"$cli" convert 2>/dev/null; check no-conversion-exit 2 $?
"$cli" convert s2t "$tmp/none.txt" 2>/dev/null; check missing-file-exit 1 $?
check convert-help-exit 0 "$("$cli" convert --help >/dev/null; echo $?)"

check stage-filter "xyABz" "$(printf 'xabyABcdz' | "$cli" stage --moment 1 --filter 1 --code 'ab|cd')"
check stage-filter-other-moment "xab" "$(printf 'xab' | "$cli" stage --moment 2 --filter 1 --code 'ab')"
check stage-parallel "百度网盘" "$(printf '百*度#网盘' | "$cli" stage --moment 1 --filter 1 --filter-mode 1 --code '*#')"
check stage-double-escape "&amp;lt;" "$(printf '<' | "$cli" stage --moment 1 --filter 1 --convert 1 --conversion 9)"
check stage-regex "30 yuan" "$(printf '30元' | "$cli" stage --moment 2 --replace 2 --find '(\d+)元' --replacement '\1 yuan' --regex)"
check stage-literal-nocase "x x" "$(printf 'abc ABC' | "$cli" stage --moment 1 --replace 1 --find abc --replacement x)"
check stage-literal-case "x ABC" "$(printf 'abc ABC' | "$cli" stage --moment 1 --replace 1 --find abc --replacement x --case)"
out=$(printf 'a(b' | "$cli" stage --moment 1 --filter 1 --code 'a(b' 2>"$tmp/err"); rc=$?
check stage-invalid-exit 1 $rc
check stage-invalid-text-unchanged "a(b" "$out"
check stage-invalid-names-entry 1 "$(grep -c 'a(b' "$tmp/err")"
printf 'a' | "$cli" stage --filter 1 >/dev/null 2>&1; check stage-no-moment-exit 2 $?
printf 'a' | "$cli" stage --moment 3 >/dev/null 2>&1; check stage-bad-moment-exit 2 $?
printf 'a' | "$cli" stage --moment 1 --conversion 14 >/dev/null 2>&1; check stage-bad-conversion-exit 2 $?

echo "$pass passed, $fail failed"
[[ $fail -eq 0 ]]
