#!/usr/bin/env bash
# The program in a fresh portable folder, on its own Xvfb, ended without its window being
# closed: by SIGTERM, by SIGHUP, and by the X server going away (Qt's X11 plugin then
# exits). Each time the close sequence must have stored the settings: the setup table,
# empty while the program ran, holds the close sequence's keys afterwards.
# Usage: session_end.sh BIN_DIR
set -u
bin="$1"
for tool in Xvfb xdotool /usr/bin/python3; do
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

run_case() { # name, how to end it
  local name="$1" how="$2" folder="$work/$1"
  mkdir -p "$folder"
  cp "$bin/quenlor" "$folder/" && cp -r "$bin/images" "$folder/"
  [[ -f "$bin/system.db" ]] && cp "$bin/system.db" "$folder/"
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
  local ended=no
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || { ended=yes; break; }; sleep 0.05; done
  wait "$pid" 2>/dev/null
  pid=""
  kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; xpid=""
  local after
  after="$(rows "$folder/system.db")"
  if [[ $ended == yes && "$before" == 0 && "$after" == 3 ]]; then
    echo "ok $name: the program ended and the settings were stored"; passed=$((passed + 1))
  else
    echo "FAIL $name: ended=$ended, keys before=$before after=$after; $(tail -3 "$folder/out.log")"; failed=$((failed + 1))
  fi
}

run_case sigterm TERM
run_case sighup HUP
run_case display-gone display
echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
