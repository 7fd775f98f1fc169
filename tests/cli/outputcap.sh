#!/usr/bin/env bash
# A replacement whose result would pass the output cap (64 Mi characters or 8 times the
# input) gives the stage up with its message and exit 1: an empty match replaced by 1,000
# characters over 1 MB of text (once 2.1 GB and std::bad_alloc).
source "$(dirname "$0")/harness.sh"

head -c 1048576 /dev/zero | tr '\0' a > "$tmp/a.txt"
long="$(head -c 1000 /dev/zero | tr '\0' x)"
"$cli" stage --moment 1 --replace 1 --regex --find 'a*?' --replacement "$long" "$tmp/a.txt" > "$tmp/out" 2> "$tmp/err"
check empty-match-exit 1 $?
check empty-match-message "quenlor-cli stage: 查找内容“a*?”的替换结果超过6710万字，已放弃本次捕获！" "$(cat "$tmp/err")"
check empty-match-no-output 0 "$(stat -c %s "$tmp/out")"
"$cli" stage --moment 2 --replace 2 --case --find a --replacement "$long" "$tmp/a.txt" > "$tmp/out" 2> "$tmp/err"
check literal-exit 1 $?
check literal-message "quenlor-cli stage: 查找内容“a”的替换结果超过6710万字，已放弃本次捕获！" "$(cat "$tmp/err")"
# Growth below the cap is made as before: every a doubled.
"$cli" stage --moment 1 --replace 1 --regex --find a --replacement aa "$tmp/a.txt" > "$tmp/out"
check doubling-exit 0 $?
check doubling-size 2097152 "$(stat -c %s "$tmp/out")"

finish
