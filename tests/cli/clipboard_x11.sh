#!/usr/bin/env bash
# quenlor-cli clipboard get|set against xclip on the test display (skipped without one).
source "$(dirname "$0")/harness.sh"
if [[ -z "${DISPLAY:-}" ]]; then echo "no DISPLAY: skipped"; echo "0 passed, 0 failed"; exit 0; fi
# xclip stays behind serving its copy: it must not hold this script's output open. Its
# background half takes CLIPBOARD only after the command has returned: wait until the copy
# reads back (2 s at most).
copy() {
  local data
  data="$(cat; printf x)"
  printf '%s' "${data%x}" | xclip -selection clipboard "$@" >/dev/null 2>&1
  for _ in $(seq 100); do
    [[ "$(xclip -o -selection clipboard "$@" 2>/dev/null; printf x)" == "$data" ]] && return
    sleep 0.02
  done
}
# Whatever serves the clipboard at the end gives way to this copy and exits.
on_exit() { printf done | copy; }

printf 'abc' | copy
check get-abc abc "$("$cli" clipboard get)"
printf '一\r\n二\r\n' | copy
check get-crlf "$(printf '一\r\n二\r\n' | od -An -tx1)" "$("$cli" clipboard get | od -An -tx1)"
printf '<p>段 <b>粗</b></p>' | copy -t text/html
check get-html '<p>段 <b>粗</b></p>' "$("$cli" clipboard get --html)"

"$cli" clipboard set 你好; check set-exit 0 $?
check set-then-xclip 你好 "$(xclip -o -selection clipboard)"
check set-then-get 你好 "$("$cli" clipboard get)"
# Captured output: the command ends although its server lives on.
out="$(timeout 10 "$cli" clipboard set 'line1
line2')"; check set-captured-exit 0 $?
check set-captured-output '' "$out"
check set-multiline "$(printf 'line1\nline2' | od -An -tx1)" "$(xclip -o -selection clipboard | od -An -tx1)"
printf 'from stdin' | "$cli" clipboard set; check set-stdin "from stdin" "$(xclip -o -selection clipboard)"
"$cli" clipboard set ''; check set-empty '' "$(xclip -o -selection clipboard)"
# A server gives way when another program copies.
"$cli" clipboard set 'server'
printf 'xclip wins' | copy
sleep 0.3
check server-replaced "xclip wins" "$("$cli" clipboard get)"

"$cli" clipboard 2>/dev/null; check usage-exit 2 $?
"$cli" clipboard get extra 2>/dev/null; check get-usage-exit 2 $?
(unset DISPLAY; "$cli" clipboard get 2>/dev/null); check no-display-exit 1 $?
(unset DISPLAY; "$cli" clipboard set x 2>/dev/null); check no-display-set-exit 1 $?

finish
