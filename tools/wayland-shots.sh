#!/usr/bin/env bash
# Screenshots of the program capturing a link copied with wl-copy under a private headless
# sway (tests/clipboard/wayland_session.sh):
#   OUT/wayland-capture.png  the window on X11 (Xvfb), the clipboard on the compositor
#                            (tests/clipboard/wayland_program.sh, which presses "开始");
#   OUT/wayland-native.png   the window on Qt's Wayland platform inside the compositor (needs
#                            qt6-wayland and grim), listening from the start (AutoStart).
# Usage: tools/wayland-shots.sh [BIN_DIR] [OUT]   (defaults: build/bin, docs)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/bin}")"
out="$(realpath "${2:-docs}")"
session=tests/clipboard/wayland_session.sh

env -u WAYLAND_DISPLAY SHOT="$out/wayland-capture.png" xvfb-run -a -s '-screen 0 1920x1080x24' \
  "$session" "$PWD/tests/clipboard/wayland_program.sh" "$bin"
# The X11 screen is larger than the window: keep the window.
convert "$out/wayland-capture.png" -trim +repage "$out/wayland-capture.png"

if ! command -v grim >/dev/null || ! ls /usr/lib/*/qt6/plugins/platforms/libqwayland* >/dev/null 2>&1; then
  echo "wayland-shots: grim or qt6-wayland is missing: no shot of the window on Wayland"; exit 0
fi
native() {
  set -u
  local folder pid
  folder="$(mktemp -d "${TMPDIR:-/tmp}/quenlor-native.XXXXXX")"
  cp "$BIN/quenlor" "$BIN/system.db" "$folder/" && cp -r "$BIN/images" "$folder/"
  /usr/bin/python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1]); db.execute("insert into setup(name, value) values (?, ?)", ("AutoStart", "1")); db.commit()' \
    "$folder/system.db"
  (cd "$folder" && exec env -u DISPLAY QT_QPA_PLATFORM=wayland ./quenlor >"$folder/out.log" 2>&1) &
  pid=$!
  sleep 3
  printf '链接: https://pan.baidu.com/s/1AbCdEfGhIjK 提取码: x7k9 复制这段内容后打开百度网盘' | wl-copy >/dev/null 2>&1
  sleep 1.5
  grim "$SHOT"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -rf "$folder"
}
export -f native
env -u WAYLAND_DISPLAY -u DISPLAY BIN="$bin" SHOT="$out/wayland-native.png" "$session" bash -c native
echo "wayland-shots: $out/wayland-capture.png $out/wayland-native.png"
