#!/usr/bin/env bash
# quenlor-cli links and dedup.
source "$(dirname "$0")/harness.sh"

# A forum post: indentation and empty lines, a full-width colon, a link without host.
printf '资源一\n  链接：https://pan.example/s/abc 提取码：ab12\n\n\t/s/def 密码: zz99\n' > "$tmp/帖子 一.txt"

check links-whole "1${T}https://pan.example/s/abc${T}ab12${T}${T}自定义" \
  "$("$cli" links --expr 'https://pan.example/s/*' --code '提取码|密码' "$tmp/帖子 一.txt")"
check links-domain-remarks "1${T}https://pan.example/s/abc${T}ab12${T}链接：${T}盘
2${T}https://pan.example/s/def${T}zz99${T}链接：https://pan.example/s/abc 提取码：ab12${T}盘" \
  "$("$cli" links --expr '/s/*' --domain https://pan.example --code '提取码|密码' --remarks 1 --name 盘 < "$tmp/帖子 一.txt")"
check links-remarks-escaped "1${T}https://pan.example/s/def${T}${T}资源一\\n链接：https://pan.example/s/abc 提取码：ab12${T}自定义" \
  "$("$cli" links --expr 'https://pan.example/s/def' --domain https://pan.example --remarks 3 "$tmp/帖子 一.txt")"
check links-password "1${T}https://pan.example/s/def${T}${T}解压密码：【zz99】${T}自定义" \
  "$("$cli" links --expr '/s/def' --domain https://pan.example --password '解压|密码' --password-at 2 "$tmp/帖子 一.txt")"
check links-json '[
 {"index": "1", "link": "https://pan.example/s/abc", "code": "ab12", "remarks": "", "type": "自定义"}
]' "$("$cli" links --json --expr 'https://pan.example/s/*' --code '提取码' "$tmp/帖子 一.txt")"

# A search that reaches the match limit gives the capture up, as the time budget does: exit
# 1, one line on standard error naming the rule, no records (never the links before it).
printf 'https://pan.example/s/abc\nx aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab\nhttps://pan.example/s/def\n' > "$tmp/上限 文本.txt"
"$cli" links --expr '(a+)+$|https://pan.example/s/*' --name 网盘 "$tmp/上限 文本.txt" >"$tmp/limit.out" 2>"$tmp/limit.err"
check links-limit-exit 1 $?
check links-limit-no-records "" "$(cat "$tmp/limit.out")"
check links-limit-message "quenlor-cli links: 已放弃本次捕获：筛选规则“网盘”匹配超出限制（单次匹配的步数超过上限）！" \
  "$(cat "$tmp/limit.err")"
"$cli" links --expr '/s/(*' "$tmp/帖子 一.txt" >/dev/null 2>&1; check links-bad-expression-exit 1 $?
"$cli" links "$tmp/帖子 一.txt" >/dev/null 2>&1; check links-no-expression-exit 2 $?
"$cli" links --expr 'a*' --remarks 8 "$tmp/帖子 一.txt" >/dev/null 2>&1; check links-remarks-range-exit 2 $?
"$cli" links --expr 'a*' --code-at 3 "$tmp/帖子 一.txt" >/dev/null 2>&1; check links-location-range-exit 2 $?
"$cli" links --help >/dev/null; check links-help-exit 0 $?

# A text of a few megabytes is searched in pieces on several threads, read from the file
# piece by piece: the same records as the capture of the whole text, which keywords written
# as an expression take. A directory cannot be read.
python3 "$(dirname "$0")/../../bench/gen_forum.py" "$tmp/论坛 文本.txt" 3
for remarks in 0 3 4; do
  pieced=$("$cli" links --expr 'https://pan.example/s/*' --domain https://pan.example --code '提取码|密码' \
    --password '解压密码|解压' --remarks $remarks "$tmp/论坛 文本.txt" | md5sum)
  whole=$("$cli" links --expr 'https://pan.example/s/*' --domain https://pan.example --code '(?:提取码|密码)' \
    --password '(?:解压密码|解压)' --remarks $remarks "$tmp/论坛 文本.txt" | md5sum)
  check links-pieces-as-whole-remarks-$remarks "$whole" "$pieced"
done
check links-pieces-count 7179 "$("$cli" links --expr 'https://pan.example/s/*' --domain https://pan.example "$tmp/论坛 文本.txt" | wc -l)"
err=$("$cli" links --expr 'https://*' "$tmp" 2>&1 >/dev/null); check links-directory-exit 1 $?
check links-directory-message "quenlor-cli links: cannot read $tmp" "$err"

# Stored rules: two rules on the same text merge in text order; unknown ids are skipped.
python3 - "$tmp/规则 数据库.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE screen (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, expression TEXT, extraction TEXT,"
           " password TEXT, excLocat INTEGER, pwLocat INTEGER, domain TEXT, remarks INTEGER, sort INTEGER, note TEXT)")
db.execute("INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, domain, remarks, sort)"
           " VALUES ('盘', '/s/*', '提取码|密码', '', 0, 0, 'https://pan.example', 0, 1)")
db.execute("INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, domain, remarks, sort)"
           " VALUES ('全部', 'https://*', NULL, NULL, NULL, 9, NULL, NULL, 2)")
db.commit()
PY
check links-db-two-rules "1${T}https://pan.example/s/abc${T}${T}${T}全部
2${T}https://pan.example/s/abc${T}ab12${T}${T}盘
3${T}https://pan.example/s/def${T}zz99${T}${T}盘" \
  "$("$cli" links --db "$tmp/规则 数据库.db" --rule 1 --rule 2 --rule 99 "$tmp/帖子 一.txt")"
"$cli" links --db "$tmp/没有 这个.db" --rule 1 "$tmp/帖子 一.txt" >/dev/null 2>&1; check links-db-missing-exit 2 $?
[[ ! -e "$tmp/没有 这个.db" ]]; check links-db-missing-not-created 0 $?
"$cli" links --db "$tmp/规则 数据库.db" --rule x "$tmp/帖子 一.txt" >/dev/null 2>&1; check links-db-bad-id-exit 2 $?
# A file that is not a database: exit 1, one line on standard error, nothing on standard output.
printf 'not a database at all, not even close to one\n%.0s' {1..40} > "$tmp/不是 数据库.db"
"$cli" links --db "$tmp/不是 数据库.db" --rule 1 "$tmp/帖子 一.txt" >"$tmp/out" 2>"$tmp/err"; check links-db-not-a-database-exit 1 $?
check links-db-not-a-database-output "" "$(cat "$tmp/out")"
check links-db-not-a-database-message \
  "quenlor-cli links: cannot read the rules in $tmp/不是 数据库.db: prepare: file is not a database" "$(cat "$tmp/err")"
# A stored value over the bound read is named on standard error only: the records on standard
# output go on to dedup.
python3 - "$tmp/规则 数据库.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("UPDATE screen SET note = ? WHERE id = 2", ("注" * 70000,))
db.commit()
PY
"$cli" links --db "$tmp/规则 数据库.db" --rule 1 --rule 2 "$tmp/帖子 一.txt" 2>"$tmp/err" | "$cli" dedup >"$tmp/out"
check links-db-long-note-pipe "0 0" "${PIPESTATUS[*]}"
check links-db-long-note-records "1${T}https://pan.example/s/abc${T}ab12${T}${T}盘
2${T}https://pan.example/s/def${T}zz99${T}${T}盘" "$(cat "$tmp/out")"
check links-db-long-note-diagnostic "readRules: rule 2: the note holds 210000 bytes (at most 65536 are read); ignored" \
  "$(cat "$tmp/err")"

# dedup: the longest code, then the longest remarks, then the last row remains.
printf '1\tL\t\t\tR\n2\tM\t\t\tR\n3\tL\tabcd\t\tR\n4\tL\tefgh\tx\tR\n5\tl\t\t\tR\n' > "$tmp/记录 一.tsv"
check dedup-keeps-most "1${T}M${T}${T}${T}R
2${T}L${T}efgh${T}x${T}R
3${T}l${T}${T}${T}R" "$("$cli" dedup < "$tmp/记录 一.tsv")"
check dedup-roundtrip "1${T}https://pan.example/s/abc${T}ab12${T}${T}盘
2${T}https://pan.example/s/def${T}zz99${T}${T}盘" \
  "$(cat "$tmp/帖子 一.txt" "$tmp/帖子 一.txt" | "$cli" links --db "$tmp/规则 数据库.db" --rule 1 | "$cli" dedup)"
# The comparison is of the text the fields hold: an unknown escape and an escaped backslash
# are one link, as are two invalid bytes (both U+FFFD); code lengths count characters, not
# bytes; a CR inside a field is printed escaped, the link as its text written back.
printf '1\ta\\x\t\t\tR\n2\ta\\\\x\tk\t\tR\n3\t\xff\t\t\tR\n4\t\xfe\tab\t\tR\n5\tw\t提取\t\tR\n6\tw\tabc\tline\rbreak\tR\r\n' \
  > "$tmp/记录 各式.tsv"
check dedup-field-forms $'1\ta\\\\x\tk\t\tR\n2\t\xef\xbf\xbd\tab\t\tR\n3\tw\tabc\tline\\rbreak\tR' "$("$cli" dedup "$tmp/记录 各式.tsv")"
check dedup-field-forms-json '[
 {"index": "1", "link": "a\\x", "code": "k", "remarks": "", "type": "R"},
 {"index": "2", "link": "'$'\xef\xbf\xbd''", "code": "ab", "remarks": "", "type": "R"},
 {"index": "3", "link": "w", "code": "abc", "remarks": "line\rbreak", "type": "R"}
]' "$("$cli" dedup --json < "$tmp/记录 各式.tsv")"
printf '1\tonly-two-fields\n' | "$cli" dedup >/dev/null 2>&1; check dedup-malformed-exit 2 $?
err=$("$cli" dedup "$tmp" 2>&1 >/dev/null); check dedup-directory-exit 1 $?
check dedup-directory-message "quenlor-cli dedup: cannot read $tmp" "$err"
check dedup-empty "" "$(printf '' | "$cli" dedup)"

finish
