#!/usr/bin/env bash
# The program in a fresh portable folder ended without its window being closed. On X11,
# on its own Xvfb: by SIGTERM, by SIGHUP, and by the X server going away (Qt's X11 plugin
# then exits). On Wayland, run under wayland_session.sh with the window on Qt's Wayland
# platform: the compositor is told to exit (swaymsg exit, as at the session's end; Qt's
# Wayland plugin then ends the process at once). Each time the close sequence must have
# stored the settings: the setup table, empty while the program ran, holds the close
# sequence's keys afterwards.
# Usage: session_end.sh BIN_DIR [x11|wayland]
set -u
bin="$1"
platform="${2:-x11}"
if [[ $platform == wayland ]]; then
  tools=(swaymsg /usr/bin/python3)
  [[ -n "${WAYLAND_DISPLAY:-}" ]] || { echo "SKIPPED: no Wayland compositor (run under wayland_session.sh)"; exit 77; }
  swaysock="$(ls "$(dirname "$WAYLAND_DISPLAY")"/sway-ipc.*.sock 2>/dev/null | head -1)"
  [[ -n "$swaysock" ]] || { echo "SKIPPED: the compositor is not sway (no sway-ipc socket)"; exit 77; }
else
  tools=(Xvfb xdotool /usr/bin/python3)
fi
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed (scripts/deps.sh test)"; exit 77; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/quenlor-session.XXXXXX")"
xpid="" pid=""
cleanup() {
  [[ -n "$pid" ]] && kill -9 "$pid" 2>/dev/null
  [[ -n "$xpid" ]] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0 passed=0
rows() {
  /usr/bin/python3 - "$1" <<'PY'
import sqlite3, sys
try:
    c = sqlite3.connect(sys.argv[1])
    print(c.execute("SELECT COUNT(*) FROM setup WHERE name IN ('ScreenId', 'BlankLink', 'TextSeparator')").fetchone()[0])
except Exception:
    print(0)
PY
}

# A fresh portable folder for one case.
prepare() {
  folder="$work/$1"
  mkdir -p "$folder"
  cp "$bin/quenlor" "$folder/" && cp -r "$bin/images" "$folder/"
  [[ -f "$bin/system.db" ]] && cp "$bin/system.db" "$folder/"
}

# Waits for the program to end, then compares the setup table with what it held before.
judge() { # name, keys before
  local name="$1" before="$2" ended=no
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || { ended=yes; break; }; sleep 0.05; done
  wait "$pid" 2>/dev/null
  pid=""
  local after
  after="$(rows "$folder/system.db")"
  if [[ $ended == yes && "$before" == 0 && "$after" == 3 ]]; then
    echo "ok $name: the program ended and the settings were stored"; passed=$((passed + 1))
  else
    echo "FAIL $name: ended=$ended, keys before=$before after=$after; $(tail -3 "$folder/out.log")"; failed=$((failed + 1))
  fi
}

run_case() { # name, how to end it
  local name="$1" how="$2"
  prepare "$name"
  local display=""
  for n in $(seq 90 140); do
    [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
    display=":$n" && break
  done
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 100); do [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break; sleep 0.05; done
  (cd "$folder" && exec env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" ./quenlor >"$folder/out.log" 2>&1) &
  pid=$!
  local window=""
  for _ in $(seq 200); do
    window="$(DISPLAY="$display" xdotool search --onlyvisible --name '^Quenlor' 2>/dev/null | head -1)"
    [[ -n "$window" ]] && break
    sleep 0.05
  done
  if [[ -z "$window" ]]; then
    echo "FAIL $name: the window did not appear: $(head -3 "$folder/out.log")"; failed=$((failed + 1)); return
  fi
  local before
  before="$(rows "$folder/system.db")"
  case "$how" in
    TERM|HUP) kill -"$how" "$pid" ;;
    display) kill "$xpid" ;;
  esac
  judge "$name" "$before"
  kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; xpid=""
}

# The window on the compositor itself; the compositor ends as at the end of the session.
run_wayland_case() {
  local name=compositor-exit
  prepare "$name"
  (cd "$folder" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland ./quenlor >"$folder/out.log" 2>&1) &
  pid=$!
  local mapped=no
  for _ in $(seq 200); do
    swaymsg -s "$swaysock" -t get_tree 2>/dev/null | grep -q '"app_id": "org.quenlor.Quenlor"' && { mapped=yes; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ $mapped == no ]]; then
    if grep -q 'qt6-wayland' "$folder/out.log"; then
      echo "SKIPPED: Qt's Wayland platform plugin is not installed (qt6-wayland)"; exit 77
    fi
    echo "FAIL $name: the window did not appear: $(head -3 "$folder/out.log")"; failed=$((failed + 1)); return
  fi
  local before
  before="$(rows "$folder/system.db")"
  swaymsg -s "$swaysock" exit >/dev/null 2>&1
  judge "$name" "$before"
}

if [[ $platform == wayland ]]; then
  run_wayland_case
else
  run_case sigterm TERM
  run_case sighup HUP
  run_case display-gone display
fi
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
