#!/usr/bin/env bash
# quenlor-cli clipboard get|set against wl-copy/wl-paste under the headless compositor
# (run by wayland_session.sh), and the factory's choice when WAYLAND_DISPLAY names none.
set -u
source "$(dirname "$0")/helpers.sh"
cli="$QUENLOR_CLI"
if [[ -z "${WAYLAND_DISPLAY:-}" ]]; then echo "no WAYLAND_DISPLAY: skipped"; exit 77; fi
fail=0; pass=0
check() { # name expected actual
  if [[ "$2" == "$3" ]]; then pass=$((pass+1)); else fail=$((fail+1)); echo "FAIL $1: expected [$2] got [$3]"; fi
}
# wl-copy stays behind serving its copy: it must not hold this script's output open.
copy() { wl-copy "$@" >/dev/null 2>&1; sleep 0.1; }
paste() { wl-paste -n "$@" 2>/dev/null; }

# Servers of this compositor (other runs on the machine have other sockets).
servers() {
  local n=0 p
  for p in $(pgrep -x quenlor-cli); do
    grep -qzx "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" "/proc/$p/environ" 2>/dev/null && n=$((n+1))
  done
  echo $n
}

printf 'abc' | copy
check get-abc abc "$("$cli" clipboard get)"
printf '一\r\n二\r\n' | copy
check get-crlf "$(printf '一\r\n二\r\n' | od -An -tx1)" "$("$cli" clipboard get | od -An -tx1)"
printf '<p>段 <b>粗</b></p>' | copy -t text/html
check get-html '<p>段 <b>粗</b></p>' "$("$cli" clipboard get --html)"

"$cli" clipboard set 你好; check set-exit 0 $?
check set-then-wl-paste 你好 "$(paste)"
check set-then-get 你好 "$("$cli" clipboard get)"
# Captured output: the command ends although its server lives on.
out="$(timeout 10 "$cli" clipboard set 'line1
line2')"; check set-captured-exit 0 $?
check set-captured-output '' "$out"
check set-multiline "$(printf 'line1\nline2' | od -An -tx1)" "$(paste | od -An -tx1)"
printf 'from stdin' | "$cli" clipboard set; check set-stdin "from stdin" "$(paste)"
"$cli" clipboard set ''; check set-empty '' "$(paste)"
# A server gives way when another program copies, and ends.
"$cli" clipboard set 'server'
check server-serving 1 "$(servers)"
printf 'wl-copy wins' | copy
check server-replaced "wl-copy wins" "$("$cli" clipboard get)"
for _ in $(seq 20); do [[ "$(servers)" == 0 ]] && break; sleep 0.1; done
check server-ended 0 "$(servers)"

# WAYLAND_DISPLAY naming no compositor: X11 when a display is reachable, else no clipboard.
if [[ -n "${DISPLAY:-}" ]] && command -v xclip >/dev/null 2>&1; then
  printf 'x11 side' | xclip -selection clipboard >/dev/null 2>&1
  check fallback-x11 'x11 side' "$(WAYLAND_DISPLAY=/nonexistent/wayland-9 "$cli" clipboard get)"
fi
# A compositor that takes the connection and never answers holds nothing up for long.
silent="$(mktemp -u "${TMPDIR:-/tmp}/quenlor-silent-wayland.XXXXXX")"
/usr/bin/python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(4)
conns = []
while True: conns.append(s.accept()[0])' "$silent" &
silent_pid=$!
for _ in $(seq 50); do [[ -S "$silent" ]] && break; sleep 0.1; done
start=$(date +%s%N)
(unset DISPLAY; WAYLAND_DISPLAY="$silent" timeout 10 "$cli" clipboard get 2>/dev/null); check silent-compositor-exit 1 $?
took=$(( ($(date +%s%N) - start) / 1000000 ))
check silent-compositor-within-3s yes "$([[ $took -lt 3000 ]] && echo yes || echo "no ($took ms)")"
end_process "$silent_pid"; rm -f "$silent"
(unset DISPLAY; WAYLAND_DISPLAY=/nonexistent/wayland-9 "$cli" clipboard get 2>/dev/null); check neither-exit 1 $?
(unset DISPLAY; WAYLAND_DISPLAY=/nonexistent/wayland-9 "$cli" clipboard set x 2>/dev/null); check neither-set-exit 1 $?

echo "$pass passed, $fail failed"
[[ $fail -eq 0 ]]
