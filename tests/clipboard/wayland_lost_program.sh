#!/usr/bin/env bash
# The program listening to a Wayland clipboard while its window is on the X display (a
# split session), when the compositor goes away: listening stops, the title says
# 【监听已中断】 and the status line names the connection; nothing empty is captured. Run
# under wayland_session.sh with DISPLAY set (xvfb-run). SHOT=file.png keeps a screenshot.
# Usage: wayland_lost_program.sh BIN_DIR
set -u
source "$(dirname "$0")/helpers.sh"
bin="$1"
[[ -n "${DISPLAY:-}" && -n "${WAYLAND_DISPLAY:-}" && -n "${QUENLOR_COMPOSITOR_PID:-}" ]] ||
  { echo "SKIPPED: needs DISPLAY, WAYLAND_DISPLAY and QUENLOR_COMPOSITOR_PID (wayland_session.sh)"; exit 77; }
for tool in xdotool /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed (scripts/deps.sh test)"; exit 77; }
done
folder="$(program_folder "$bin" autostart)"
pid=""
cleanup() {
  [[ -n "$pid" ]] && end_process "$pid"
  rm -rf "$folder"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }
title() { xdotool getwindowname "$window" 2>/dev/null; }

(cd "$folder" && exec env -u QT_QPA_PLATFORM ./quenlor >"$folder/out.log" 2>&1) &
pid=$!
find_window
[[ -n "$window" ]] || fail "the window did not appear: $(head -3 "$folder/out.log")"
for _ in $(seq 100); do [[ "$(title)" == *"【监听中】" ]] && break; sleep 0.1; done
[[ "$(title)" == *"【监听中】" ]] || fail "listening did not start: [$(title)]"

end_process "$QUENLOR_COMPOSITOR_PID"
for _ in $(seq 100); do [[ "$(title)" == *"【监听已中断】" ]] && break; sleep 0.1; done
[[ -n "${SHOT:-}" ]] && sleep 0.3 && import -window root "$SHOT" 2>/dev/null
[[ "$(title)" == *"【监听已中断】" ]] || fail "the title does not say listening stopped: [$(title)]"
grep -q '^listener: the clipboard connection was lost (WAYLAND_DISPLAY=' "$folder/out.log" ||
  fail "no diagnostic of the lost connection: $(grep -v '^load' "$folder/out.log" | tail -3)"
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "[$(title)]"
echo "1 passed, 0 failed"
