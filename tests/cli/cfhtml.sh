#!/usr/bin/env bash
# quenlor-cli cfhtml: encoding fragments and decoding them again, parts, files and exit
# codes (decoding the library's table of entries runs in test_cli_tables).
source "$(dirname "$0")/harness.sh"

# Encoding then decoding gives every part back.
printf '<p>中文 <b>粗</b></p>' | "$cli" cfhtml --encode > "$tmp/条目 一.bin"; check encode-exit 0 $?
check fragment '<p>中文 <b>粗</b></p>' "$("$cli" cfhtml "$tmp/条目 一.bin")"
check selection '<p>中文 <b>粗</b></p>' "$("$cli" cfhtml --part selection < "$tmp/条目 一.bin")"
check version '1.0' "$("$cli" cfhtml --part version "$tmp/条目 一.bin")"
check default-source 'file:///quenlor/htmlclipboard' "$("$cli" cfhtml --part source "$tmp/条目 一.bin")"
check html '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.0 Transitional//EN"><HTML><HEAD></HEAD><BODY><!--StartFragment--><p>中文 <b>粗</b></p><!--EndFragment--></BODY></HTML>' \
  "$("$cli" cfhtml --part html "$tmp/条目 一.bin")"
# The header's offsets are bytes: StartHTML is the header's length.
start=$(grep -a -o 'StartHTML:[0-9]*' "$tmp/条目 一.bin" | cut -d: -f2)
check start-html-is-header-length "$((10#$start))" "$(grep -a -b -o '<!DOCTYPE' "$tmp/条目 一.bin" | cut -d: -f1)"
check crlf-header "$(printf 'Version:1.0\r\n' | od -An -tx1)" "$(head -c 13 "$tmp/条目 一.bin" | od -An -tx1)"
printf 'x' | "$cli" cfhtml --encode --source https://example.com/a > "$tmp/条目 来源.bin"
check source 'https://example.com/a' "$("$cli" cfhtml --part source "$tmp/条目 来源.bin")"
check empty-fragment '' "$(printf '' | "$cli" cfhtml --encode | "$cli" cfhtml)"
# Output is exact: no line break added.
check no-trailing-newline "$(printf 'ab' | od -An -tx1)" "$(printf 'ab' | "$cli" cfhtml --encode | "$cli" cfhtml | od -An -tx1)"

# Bytes that are not UTF-8 (a case table holds text only).
check invalid-utf8-replaced "$(printf '\xef\xbf\xbdok' | od -An -tx1)" \
  "$(printf 'Version:1.0\r\nStartHTML:0\r\nEndHTML:0\r\nStartFragment:84\r\nEndFragment:87\r\nSourceURL:x\r\n\xffok' | "$cli" cfhtml | od -An -tx1)"

# Bad usage and missing files (the bad entries are the library's case table).
"$cli" cfhtml --part body "$tmp/条目 一.bin" 2>/dev/null; check bad-part-exit 2 $?
"$cli" cfhtml --encode --source 'a b' "$tmp/条目 一.bin" 2>/dev/null; check bad-source-exit 2 $?
"$cli" cfhtml "$tmp/没有 文件" 2>/dev/null; check missing-file-exit 1 $?
check help-exit 0 "$("$cli" cfhtml --help >/dev/null; echo $?)"

finish
