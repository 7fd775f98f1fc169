#!/usr/bin/env bash
# The program on a Wayland compositor that offers no data-control and runs no XWayland
# (weston's headless backend), started as a new user starts it with listening on at start:
# it must say that it cannot listen (its diagnostic names why) instead of listening to an
# in-process clipboard. The compositor and the program run as a plain user (nobody when
# this runs as root). SHOT=file.png keeps a screenshot.
# Usage: weston_program.sh BIN_DIR
set -u
source "$(dirname "$0")/helpers.sh"
bin="$1"
skip() { echo "SKIPPED: $*"; exit 77; }
command -v weston >/dev/null 2>&1 || skip "weston is not installed (scripts/deps.sh test)"
command -v /usr/bin/python3 >/dev/null 2>&1 || skip "python3 is not installed"
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  skip "Qt's Wayland platform is not installed (qt6-wayland)"

dir="$(mktemp -d "${TMPDIR:-/tmp}/quenlor-weston.XXXXXX")"
folder="$(program_folder "$bin" autostart)"
chmod 700 "$dir"
as=()
if [[ $(id -u) -eq 0 ]]; then
  chown -R 65534:65534 "$dir" "$folder" || skip "cannot hand the folders to user nobody"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
weston_pid="" pid=""
cleanup() {
  [[ -n "$pid" ]] && end_process "$pid"
  [[ -n "$weston_pid" ]] && end_process "$weston_pid"
  rm -rf "$dir" "$folder"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }
session=(env -i PATH="/usr/local/bin:/usr/bin:/bin" HOME="$dir" XDG_RUNTIME_DIR="$dir" LANG=C.UTF-8)

"${as[@]}" "${session[@]}" weston --backend=headless-backend.so --use-pixman --socket=wayland-q --idle-time=0 \
  --debug --width=900 --height=700 >"$dir/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [[ -S "$dir/wayland-q" ]] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -S "$dir/wayland-q" ]] || skip "weston did not start: $(grep -m1 -iE 'error|fail' "$dir/weston.log")"

(cd "$folder" && exec "${as[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-q QT_QPA_PLATFORM=wayland ./quenlor \
  >"$folder/out.log" 2>&1) &
pid=$!
said=""
for _ in $(seq 150); do
  said="$(grep -m1 '^start: ' "$folder/out.log" 2>/dev/null)"
  [[ -n "$said" ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -n "${SHOT:-}" ]]; then
  sleep 1 # the window draws the message
  (cd "$dir" && "${as[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-q weston-screenshooter >/dev/null 2>&1)
  cp "$dir"/wayland-screenshot-*.png "$SHOT" 2>/dev/null
fi
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(grep -v '^load' "$folder/out.log" | head -3)"
[[ "$said" == "start: no system clipboard: the Wayland compositor offers no data-control and no X display (XWayland) can be reached" ]] ||
  fail "the program did not say it cannot listen: [$said]"
echo "$said"
echo "1 passed, 0 failed"
