#!/usr/bin/env bash
# quenlor-cli --version, read and write.
source "$(dirname "$0")/harness.sh"

check version "Quenlor V1.0.0" "$("$cli" --version)"

printf '第一行\n第二行\n' | "$cli" write --encoding GBK "$tmp/输出 GBK.txt"; check write-gbk-exit 0 $?
check gbk-bytes-crlf "$(printf '\xb5\xda\xd2\xbb\xd0\xd0\r\n\xb5\xda\xb6\xfe\xd0\xd0\r\n' | od -An -tx1)" "$(od -An -tx1 < "$tmp/输出 GBK.txt")"
check read-back "$(printf '第一行\n第二行\n' | od -An -tx1)" "$("$cli" read "$tmp/输出 GBK.txt" | od -An -tx1)"

printf 'old' > "$tmp/旧 文件.txt"
printf '€' | "$cli" write --encoding GB2312 "$tmp/旧 文件.txt" 2>/dev/null; check unrepresentable-exit 1 $?
check unrepresentable-keeps-old old "$(cat "$tmp/旧 文件.txt")"
printf 'x' | "$cli" write "$tmp/没有/这个/目录.txt" 2>/dev/null; check missing-folder-exit 1 $?
printf 'x' | "$cli" write --encoding KOI9 "$tmp/编码 错.txt" 2>/dev/null; check bad-encoding-exit 2 $?
"$cli" read "$tmp/没有 文件.txt" 2>/dev/null; check missing-read-exit 1 $?
"$cli" read 2>/dev/null; check read-usage-exit 2 $?
"$cli" nosuch 2>/dev/null; check unknown-command-exit 2 $?
check no-trailing-newline "$(printf 'ab' | od -An -tx1)" "$(printf 'ab' > "$tmp/两个 字母.txt"; "$cli" read "$tmp/两个 字母.txt" | od -An -tx1)"

finish
