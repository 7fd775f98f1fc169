#!/usr/bin/env bash
# quenlor-cli numeral and text.
set -u
cli="$QUENLOR_CLI"
fail=0; pass=0
check() { # name expected actual
  if [[ "$2" == "$3" ]]; then pass=$((pass+1)); else fail=$((fail+1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}
hex() { od -An -tx1 | tr -d ' \n'; }

check numeral-100100 "一十万零一百" "$("$cli" numeral 100100)"
check numeral-formal "壹拾万零壹佰" "$("$cli" numeral --formal 100100)"
check numeral-zero "零" "$("$cli" numeral 0)"
check numeral-16-digits "一千二百三十四兆五千六百七十八亿九千零一十二万三千四百五十六" "$("$cli" numeral 1234567890123456)"
"$cli" numeral 12345678901234567 2>/dev/null; check numeral-17-digits-exit 2 $?
"$cli" numeral -- -5 2>/dev/null; check numeral-sign-exit 2 $?
"$cli" numeral -5 2>/dev/null; check numeral-negative-exit 2 $?
"$cli" numeral 1.5 2>/dev/null; check numeral-point-exit 2 $?
"$cli" numeral 2>/dev/null; check numeral-missing-exit 2 $?
"$cli" numeral --help >/dev/null; check numeral-help-exit 0 $?

# The default cleanings: HTML, empty lines, indentation.
check text-default "$(printf 'a\nb\n' | hex)" "$(printf '<p>a</p>\n\n<p>  b</p>' | "$cli" text | hex)"
check text-no-trailing-break-added "$(printf 'ab' | hex)" "$(printf 'ab' | "$cli" text | hex)"
check text-no-clean-html "<p>a</p>" "$(printf '<p>a</p>' | "$cli" text --no-clean-html)"
check text-keep-indent "$(printf '  a' | hex)" "$(printf '  a' | "$cli" text --no-clean-html --no-indent | hex)"
check text-keep-blank-lines "$(printf 'a\n\nb' | hex)" \
  "$(printf 'a\n\nb' | "$cli" text --no-clean-html --no-blank-lines --no-indent | hex)"

check text-references-decoded "<旁白> A&B" "$(printf '<b>&lt;旁白&gt;</b> A&amp;B' | "$cli" text)"
check text-plain-not-flattened "$(printf 'if a<b then c>d\n\nx' | hex)" \
  "$(printf 'if a<b then c>d\n\nx' | "$cli" text --no-blank-lines --no-indent | hex)"
check text-formatted-fragment "A&B" "$(printf 'A&amp;B' | "$cli" text --formatted)"
check text-plain-references-stay "A&amp;B" "$(printf 'A&amp;B' | "$cli" text)"

# Interception and numbering.
check text-mode3-keys1 "中间" "$(printf '前面<b>中间</b>后面' | "$cli" text --no-clean-html --mode 3 --key1 '<b>' --key2 '</b>' --keys 1)"
check text-mode4-three-pairs "$(printf '1\n2\n3' | hex)" \
  "$(printf 'x[1]y[2]z[3]tail' | "$cli" text --mode 4 --key1 '\[' --key2 '\]' --keys 1 | hex)"
check text-mode10 "$(printf 'abc' | hex)" "$(printf 'ab\nabc\nabcd' | "$cli" text --no-clean-html --mode 10 --len1 2 --len2 4 | hex)"
check text-number "第3章正文" "$(printf '正文' | "$cli" text --style 第1章 --counter 2)"
check text-number-chinese "第一万章正文" "$(printf '正文' | "$cli" text --style 第一章 --start 9999 --counter 1)"
check text-number-common-ten "第十章正文" "$(printf '正文' | "$cli" text --style 第十章 --counter 9)"
check text-number-enter "$(printf '第1章\n正文' | hex)" "$(printf '正文' | "$cli" text --style 第1章 --enter | hex)"
check text-no-match-number-alone "第1章" "$(printf '正文' | "$cli" text --mode 1 --key1 zzz --style 第1章)"
check text-empty-says-why "quenlor-cli text: 未捕获到内容：关键字1“zzz”未找到！" \
  "$(printf '正文' | "$cli" text --mode 1 --key1 zzz 2>&1 >/dev/null)"
check text-invalid-keyword-reported "quenlor-cli text: 关键字1“(”无效：缺少右括号“)”（在末尾），按未找到处理" \
  "$(printf '正文' | "$cli" text --mode 1 --key1 '(' --match 1 2>&1 >/dev/null)"
check text-invalid-keyword-as-not-found "正文" "$(printf '正文' | "$cli" text --mode 1 --key1 '(' --match 1)"

tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
printf '<div>文件</div>' > "$tmp/in.html"
check text-file "$(printf '文件\n' | hex)" "$("$cli" text "$tmp/in.html" | hex)"
"$cli" text "$tmp/none.html" 2>/dev/null; check text-missing-file-exit 1 $?
printf 'x' | "$cli" text --mode 11 2>/dev/null; check text-bad-mode-exit 2 $?
printf 'x' | "$cli" text --start -1 2>/dev/null; check text-bad-start-exit 2 $?
printf 'x' | "$cli" text --len1 0 2>/dev/null; check text-bad-length-exit 2 $?
printf 'x' | "$cli" text --bogus 2>/dev/null; check text-unknown-option-exit 2 $?

echo "$pass passed, $fail failed"
[[ $fail -eq 0 ]]
