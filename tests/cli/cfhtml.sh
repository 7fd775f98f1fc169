#!/usr/bin/env bash
# quenlor-cli cfhtml: decoding entries and encoding fragments.
set -u
cli="$QUENLOR_CLI"
fail=0; pass=0
check() { # name expected actual
  if [[ "$2" == "$3" ]]; then pass=$((pass+1)); else fail=$((fail+1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT

# Encoding then decoding gives every part back.
printf '<p>中文 <b>粗</b></p>' | "$cli" cfhtml --encode > "$tmp/e"; check encode-exit 0 $?
check fragment '<p>中文 <b>粗</b></p>' "$("$cli" cfhtml "$tmp/e")"
check selection '<p>中文 <b>粗</b></p>' "$("$cli" cfhtml --part selection < "$tmp/e")"
check version '1.0' "$("$cli" cfhtml --part version "$tmp/e")"
check default-source 'file:///quenlor/htmlclipboard' "$("$cli" cfhtml --part source "$tmp/e")"
check html '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN"><HTML><HEAD></HEAD><BODY><!--StartFragment--><p>中文 <b>粗</b></p><!--EndFragment--></BODY></HTML>' \
  "$("$cli" cfhtml --part html "$tmp/e")"
# The header's offsets are bytes: StartHTML is the header's length.
start=$(grep -a -o 'StartHTML:[0-9]*' "$tmp/e" | cut -d: -f2)
check start-html-is-header-length "$((10#$start))" "$(grep -a -b -o '<!DOCTYPE' "$tmp/e" | cut -d: -f1)"
check crlf-header "$(printf 'Version:1.0\r\n' | od -An -tx1)" "$(head -c 13 "$tmp/e" | od -An -tx1)"
printf 'x' | "$cli" cfhtml --encode --source https://example.com/a > "$tmp/s"
check source 'https://example.com/a' "$("$cli" cfhtml --part source "$tmp/s")"
check empty-fragment '' "$(printf '' | "$cli" cfhtml --encode | "$cli" cfhtml)"
# Output is exact: no line break added.
check no-trailing-newline "$(printf 'ab' | od -An -tx1)" "$(printf 'ab' | "$cli" cfhtml --encode | "$cli" cfhtml | od -An -tx1)"

# Bad entries.
printf '<html>no header</html>' | "$cli" cfhtml 2>/dev/null; check no-header-exit 1 $?
printf '' | "$cli" cfhtml 2>/dev/null; check empty-exit 1 $?
printf 'Version:1.0\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:0\r\nEndFragment:1\r\nSourceURL:x\r\n' \
  | "$cli" cfhtml 2>/dev/null; check negative-exit 1 $?
check clipped 'x\r\n' "$(printf 'Version:1.0\r\nStartHTML:0\r\nEndHTML:9\r\nStartFragment:83\r\nEndFragment:9999\r\nSourceURL:x\r\n' \
  | "$cli" cfhtml | od -An -c | tr -d ' ')"
check invalid-utf8-replaced "$(printf '\xef\xbf\xbdok' | od -An -tx1)" \
  "$(printf 'Version:1.0\r\nStartHTML:0\r\nEndHTML:0\r\nStartFragment:84\r\nEndFragment:87\r\nSourceURL:x\r\n\xffok' | "$cli" cfhtml | od -An -tx1)"
"$cli" cfhtml --part body "$tmp/e" 2>/dev/null; check bad-part-exit 2 $?
"$cli" cfhtml --encode --source 'a b' "$tmp/e" 2>/dev/null; check bad-source-exit 2 $?
"$cli" cfhtml "$tmp/none" 2>/dev/null; check missing-file-exit 1 $?
check help-exit 0 "$("$cli" cfhtml --help >/dev/null; echo $?)"

echo "$pass passed, $fail failed"
[[ $fail -eq 0 ]]
