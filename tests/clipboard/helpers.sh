# Sourced by the clipboard test scripts.

# end_process PID [TENTHS]: clean-up that never waits without a bound. Asks the process to
# end (SIGTERM), waits at most TENTHS tenths of a second for it (default 50) and then
# kills it (SIGKILL).
end_process() {
  local pid="$1" tenths="${2:-50}"
  kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# program_folder BIN_DIR [autostart]: a fresh portable folder as the build makes it
# (executable, images, the preset rules when built); with autostart, "软件运行后自动进入监听模式"
# is on. Prints the folder.
program_folder() {
  local bin="$1" folder
  folder="$(mktemp -d "${TMPDIR:-/tmp}/quenlor-program.XXXXXX")"
  cp "$bin/quenlor" "$folder/" && cp -r "$bin/images" "$folder/"
  [[ -f "$bin/system.db" ]] && cp "$bin/system.db" "$folder/"
  if [[ "${2:-}" == autostart ]]; then
    /usr/bin/python3 - "$folder/system.db" <<'PY'
import sqlite3, sys
c = sqlite3.connect(sys.argv[1])
c.execute("CREATE TABLE IF NOT EXISTS setup (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, value TEXT)")
c.execute("DELETE FROM setup WHERE name = 'AutoStart'")
c.execute("INSERT INTO setup (name, value) VALUES ('AutoStart', '1')")
c.commit()
PY
  fi
  echo "$folder"
}

# find_window: waits (10 s at most) for the program's main window on the X display and sets
# window, X, Y, WIDTH and HEIGHT; false when it does not appear.
find_window() {
  window=""
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name '^Quenlor' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      [[ "$WIDTH" -ge 600 ]] && window="$w" && return 0
    done
    sleep 0.1
  done
  return 1
}
