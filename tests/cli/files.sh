#!/usr/bin/env bash
# quenlor-cli --version, read and write.
source "$(dirname "$0")/harness.sh"

check version "Quenlor V1.0.0" "$("$cli" --version)"

printf '第一行\n第二行\n' | "$cli" write --encoding GBK "$tmp/gbk.txt"; check write-gbk-exit 0 $?
check gbk-bytes-crlf "$(printf '\xb5\xda\xd2\xbb\xd0\xd0\r\n\xb5\xda\xb6\xfe\xd0\xd0\r\n' | od -An -tx1)" "$(od -An -tx1 < "$tmp/gbk.txt")"
check read-back "$(printf '第一行\n第二行\n' | od -An -tx1)" "$("$cli" read "$tmp/gbk.txt" | od -An -tx1)"

printf 'old' > "$tmp/keep.txt"
printf '€' | "$cli" write --encoding GB2312 "$tmp/keep.txt" 2>/dev/null; check unrepresentable-exit 1 $?
check unrepresentable-keeps-old old "$(cat "$tmp/keep.txt")"
printf 'x' | "$cli" write "$tmp/no/such/dir.txt" 2>/dev/null; check missing-folder-exit 1 $?
printf 'x' | "$cli" write --encoding KOI9 "$tmp/a.txt" 2>/dev/null; check bad-encoding-exit 2 $?
"$cli" read "$tmp/none.txt" 2>/dev/null; check missing-read-exit 1 $?
"$cli" read 2>/dev/null; check read-usage-exit 2 $?
"$cli" nosuch 2>/dev/null; check unknown-command-exit 2 $?
check no-trailing-newline "$(printf 'ab' | od -An -tx1)" "$(printf 'ab' > "$tmp/ab.txt"; "$cli" read "$tmp/ab.txt" | od -An -tx1)"

finish
