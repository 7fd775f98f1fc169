#!/usr/bin/env bash
# quenlor-cli markup: the emphasis runs of status messages and tooltip texts.
set -u
cli="$QUENLOR_CLI"
fail=0; pass=0
check() { # name expected actual
  if [[ "$2" == "$3" ]]; then pass=$((pass+1)); else fail=$((fail+1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}
T=$'\t'

check count "plain${T}已成功捕获到
Empha1${T}3
plain${T}条链接！" "$("$cli" markup '已成功捕获到@13@1条链接！')"
check blue-mode "plain${T}当前已切换到【
Empha2${T}文本捕获模式
plain${T}】" "$("$cli" markup '当前已切换到【@2文本捕获模式@2】')"
check unclosed "plain${T}只有@1一个" "$("$cli" markup '只有@1一个')"
check touching "Empha1${T}@1x" "$("$cli" markup '@1@1x@1')"
check nested-shown "Empha1${T}红@2蓝@2" "$("$cli" markup '@1红@2蓝@2@1')"
check line-break-status "Empha1${T}a\\nb" "$("$cli" markup $'@1a\nb@1')"
check line-break-tooltip "plain${T}@1a\\nb@1" "$("$cli" markup --tooltip $'@1a\nb@1')"
check tab-escaped "Empha2${T}a\\tb\\\\c" "$("$cli" markup $'@2a\tb\\c@2')"
check stdin "Empha1${T}x" "$(printf '@1x@1' | "$cli" markup -)"
check json '[{"style":"Empha1","text":"x"}]' "$("$cli" markup --json '@1x@1' | tr -d ' \n')"
out="$("$cli" markup '' | od -An -c)"; check empty-prints-nothing "" "$out"
"$cli" markup 2>/dev/null; check usage-exit 2 $?
"$cli" markup a b 2>/dev/null; check two-messages-exit 2 $?
"$cli" markup --help >/dev/null; check help-exit 0 $?

echo "$pass passed, $fail failed"
[[ $fail -eq 0 ]]
