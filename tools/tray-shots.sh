#!/usr/bin/env bash
# Takes the README's tray screenshots under Xvfb: openbox as window manager, tint2 as the
# panel whose notification area holds the tray icon. docs/tray-menu.png shows the icon's
# menu while listening, docs/tray-notice.png the notice of a capture made while the
# window is minimised, docs/tray-menu-stopped.png the menu and idle icon after 停止 was
# chosen from it. Needs xvfb, openbox, tint2, xdotool, xclip, sqlite3, imagemagick.
#   tools/tray-shots.sh [build-dir]   (default build; uses BUILD/bin)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/${1:-build}/bin"
for t in Xvfb openbox tint2 xdotool xclip sqlite3 import; do
  command -v "$t" >/dev/null || { echo "tray-shots: $t is missing (apt-get install xvfb openbox tint2 xdotool xclip sqlite3 imagemagick)"; exit 1; }
done
tmp="$(mktemp -d)"
folder="$tmp/Quenlor"
mkdir -p "$folder"
cp -r "$bin/quenlor" "$bin/images" "$folder/"
cp "$root/build/presets/system.db" "$folder/system.db"
# Listening from the start, as the settings dialog's 启动后自动开始监听 does it.
sqlite3 "$folder/system.db" "INSERT INTO setup (name, value) VALUES ('AutoStart', '1')"

display=":$((200 + RANDOM % 300))"
Xvfb "$display" -screen 0 1024x640x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  for p in "${pids[@]:-}"; do kill "$p" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
pids=()
trap cleanup EXIT
export DISPLAY="$display"
sleep 1
openbox >/dev/null 2>&1 & pids+=($!)
tint2 >/dev/null 2>&1 & pids+=($!)
sleep 1
(cd "$tmp" && exec "$folder/quenlor") >"$tmp/quenlor.log" 2>&1 & pids+=($!)
for i in $(seq 1 40); do
  wid=$(xdotool search --onlyvisible --name "Quenlor    " 2>/dev/null | head -n 1 || true)
  [[ -n "$wid" ]] && break
  sleep 0.25
done
[[ -n "$wid" ]] || { echo "tray-shots: no window"; cat "$tmp/quenlor.log"; exit 1; }
# The tray icon: the program's small window inside the panel (it may come some seconds
# after the window on a busy machine).
icon=""
for i in $(seq 1 40); do
  for w in $(xdotool search --class quenlor 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [[ $WIDTH -le 40 && $HEIGHT -le 40 && $Y -gt 560 ]]; then icon=$w; ix=$((X + WIDTH / 2)); iy=$((Y + HEIGHT / 2)); fi
  done
  [[ -n "$icon" ]] && break
  sleep 0.25
done
sleep 1.5
[[ -n "$icon" ]] || { echo "tray-shots: no tray icon found"; exit 1; }

xdotool mousemove "$ix" "$iy" click 3
sleep 1
import -window root "$root/docs/tray-menu.png"
xdotool key Escape
sleep 0.5

xdotool windowminimize "$wid"
sleep 1
printf '第一集 https://pan.baidu.com/s/1qZ3T8vFhXkLmN0pRsTuVwA?pwd=8k2j 提取码: 8k2j\n第二集 https://pan.baidu.com/s/1a2B3c4D5e6F7g8H9i0JkLm 提取码: x7yz' |
  xclip -selection clipboard -i
sleep 1.5
import -window root "$root/docs/tray-notice.png"

# 停止 from the tray menu (the first entry): the window stops listening and the icon
# turns to the idle one; the menu then offers 开始.
xdotool mousemove "$ix" "$iy" click 3
sleep 1
xdotool key Down Return
sleep 1
title="$(xdotool getwindowname "$wid")"
[[ "$title" != *监听中* ]] || { echo "tray-shots: still listening after 停止 from the tray menu ($title)"; exit 1; }
xdotool mousemove "$ix" "$iy" click 3
sleep 1
import -window root "$root/docs/tray-menu-stopped.png"
xdotool key Escape
echo "tray-shots: docs/tray-menu.png, docs/tray-notice.png and docs/tray-menu-stopped.png written"
