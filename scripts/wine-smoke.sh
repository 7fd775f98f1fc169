#!/usr/bin/env bash
# Smoke test of the Windows program under Wine on a private Xvfb, run from an unpacked
# program folder (the .zip's): the main window maps with its title and size; after a click
# on 开始 the title says it listens; a link put on the X11 clipboard with xclip (Wine hands
# it to the Windows clipboard) is captured into the link table, which the auto-save writes
# to record.xlsx; closing the window writes system.db. Screenshots go to OUT (optional):
# window.png, captured.png and settings.png (the settings dialog over the main window), each
# cropped to the main window and its frame, with openbox as window manager when it is there.
# Usage: scripts/wine-smoke.sh PROGRAM-FOLDER [OUT]
# For an installed program (scripts/wine-installer-check.sh): QUENLOR_SMOKE_PREFIX names the
# Wine prefix it is installed in (used as it is, not removed) and QUENLOR_SMOKE_DATA the data
# folder (%APPDATA%\quenlor as a Unix path) where record.xlsx and system.db must appear;
# the program folder must then stay as the installer left it.
set -euo pipefail
if [[ -z "${QUENLOR_SMOKE_INNER:-}" ]]; then
  export QUENLOR_SMOKE_INNER=1
  exec xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$@"
fi
folder="$(realpath "$1")"
shots="${2:-}"
data="${QUENLOR_SMOKE_DATA:-$folder}"
if [[ -e "$data/record.xlsx" || -e "$data/record.txt" ]]; then
  echo "wine-smoke: $data was used before (it has records): give a freshly unpacked folder"; exit 2
fi
[[ -z "$shots" ]] || mkdir -p "$shots"
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
work="$(mktemp -d)"
export WINEPREFIX="${QUENLOR_SMOKE_PREFIX:-$work/prefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
# A persistent server for the run (one of a given prefix may still be ending: it serves).
"$wineserver" -p 2>/dev/null || true
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
[[ -n "${QUENLOR_SMOKE_PREFIX:-}" ]] || "$wine" wineboot >/dev/null 2>&1 || true
wm=""
if [[ -n "$shots" ]] && command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  trap 'kill "$wm" 2>/dev/null || true; cleanup' EXIT
  sleep 1
fi

fail=0
pass=0
check() { # name condition-result detail
  if [[ "$2" == 0 ]]; then pass=$((pass + 1)); echo "ok   $1"; else fail=$((fail + 1)); echo "FAIL $1: $3"; fi
}
# The main window with its frame (when a window manager draws one) and a margin of 6 pixels.
shot() {
  [[ -n "$shots" ]] || return 0
  local ox oy top=7
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ { print "ox=" $4 } /Absolute upper-left Y/ { print "oy=" $4 }')"
  [[ -z "$wm" ]] || top=27
  import -window root -crop "699x$((550 + top + 7))+$((ox - 7))+$((oy - top))" +repage "$shots/$1.png"
}

title_prefix="Quenlor    ——V1.0.0"
# What Explorer and Windows read from both programs: the icon, the version details with
# company and copyright, and the application manifest (DPI awareness, long paths).
for exe in quenlor.exe quenlor-cli.exe; do
  rc="$(x86_64-w64-mingw32-windres -i "$folder/$exe" -O rc 2>/dev/null || true)"
  missing=""
  for want in "RT_GROUP_ICON" "VALUE \"FileVersion\", \"${title_prefix##*V}\"" "VALUE \"CompanyName\"" \
    "VALUE \"LegalCopyright\"" "RT_MANIFEST" "PerMonitorV2" "longPathAware"; do
    grep -qF "$want" <<<"$rc" || missing+=" [$want]"
  done
  check "$exe carries its icon, version details and manifest" "$([[ -z "$missing" ]]; echo $?)" "missing:$missing"
done
db_before="$(stat -c %Y "$data/system.db" 2>/dev/null || echo 0)"
# An installed program writes nothing into its own folder (its files and folders as they
# were; the folder's own time changes with the program's probe whether it may write there).
listing() { (cd "$folder" && find . \( -type f -printf '%p %s %T@\n' \) -o \( -type d -printf '%p/\n' \) | sort); }
[[ "$data" == "$folder" ]] || listing >"$work/folder-before"
start=$SECONDS
(cd "$folder" && exec "$wine" ./quenlor.exe) >"$work/quenlor.log" 2>&1 &
pid=$!
win=""
for _ in $(seq 1 300); do
  win="$(xdotool search --name "^${title_prefix}" 2>/dev/null | head -1 || true)"
  [[ -z "$win" ]] || break
  sleep 0.1
done
check "window maps" "$([[ -n "$win" ]]; echo $?)" "no window titled '$title_prefix' within 30 s"
if [[ -z "$win" ]]; then
  cat "$work/quenlor.log"
  echo "$pass passed, $fail failed"
  exit 1
fi
echo "     (mapped after $((SECONDS - start)) s)"
sleep 2
name="$(xdotool getwindowname "$win")"
check "title" "$([[ "$name" == "$title_prefix " ]]; echo $?)" "'$name'"
read -r w h < <(xwininfo -id "$win" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
check "size 685x550" "$([[ "$w" == 685 && "$h" == 550 ]]; echo $?)" "${w}x${h}"
shot window

# 开始 is the third button of the toolbar along the window's top edge.
# The client area's corner (xwininfo's, which a window manager's frame does not move).
eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ { print "X=" $4 } /Absolute upper-left Y/ { print "Y=" $4 }')"
xdotool mousemove $((X + 105)) $((Y + 20)) click 1 || true
sleep 1
for _ in $(seq 1 50); do
  name="$(xdotool getwindowname "$win")"
  [[ "$name" != *监听中* ]] || break
  xdotool mousemove $((X + 105)) $((Y + 20)) click 1 >/dev/null 2>&1 || true
  sleep 0.2
done
check "listening after 开始" "$([[ "$name" == *【监听中】 ]]; echo $?)" "'$name'"

link="https://pan.baidu.com/s/1smoketest"
printf '%s 提取码: q7w8\n' "$link" | xclip -selection clipboard -i 2>/dev/null
# The auto-save of link capture writes the table to record.xlsx in the program folder.
in_record() {
  python3 - "$data/record.xlsx" "$@" <<'PY' 2>/dev/null
import sys, zipfile
strings = zipfile.ZipFile(sys.argv[1]).read("xl/sharedStrings.xml").decode()
sys.exit(0 if all(s in strings for s in sys.argv[2:]) else 1)
PY
}
found=1
for _ in $(seq 1 100); do
  if in_record "$link" q7w8 百度网盘; then found=0; break; fi
  sleep 0.1
done
check "clipboard link captured (record.xlsx: link, code, type)" "$found" "not in $data/record.xlsx"
xdotool mousemove $((X + 600)) $((Y + 300))
sleep 0.5
shot captured
if [[ -n "$shots" ]]; then
  # 设置, the sixth toolbar button: the settings dialog, closed again with Escape.
  xdotool mousemove $((X + 242)) $((Y + 20)) click 1
  sleep 2
  xdotool mousemove $((X + 600)) $((Y + 300))
  sleep 0.5
  shot settings
  xdotool key Escape
  sleep 0.5
fi

xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus "$win" || true
xdotool key --window "$win" alt+F4
closed=1
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then closed=0; break; fi
  sleep 0.1
done
check "closes" "$closed" "still running 10 s after Alt+F4"
db_after="$(stat -c %Y "$data/system.db" 2>/dev/null || echo 0)"
rows="$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from setup").fetchone()[0])' \
  "$data/system.db" 2>/dev/null || echo none)"
check "system.db written at close" "$([[ "$db_after" -gt "$db_before" && "$rows" =~ ^[1-9] ]]; echo $?)" \
  "modified $db_before -> $db_after, setup rows: $rows"
if [[ "$data" != "$folder" ]]; then
  rules="$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("select count(*) from screen").fetchone()[0])' \
    "$data/system.db" 2>/dev/null || echo none)"
  check "the data folder got the preset rules" "$([[ "$rules" =~ ^[1-9] ]]; echo $?)" "screen rows: $rules"
  listing >"$work/folder-after"
  check "nothing written into the program folder" "$(cmp -s "$work/folder-before" "$work/folder-after"; echo $?)" \
    "$(diff "$work/folder-before" "$work/folder-after" | head -5)"
fi
kill "$pid" 2>/dev/null || true
echo "$pass passed, $fail failed"
[[ $fail -eq 0 ]]
