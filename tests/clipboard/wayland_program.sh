#!/usr/bin/env bash
# The program as a new user starts it, on a Wayland desktop with data-control: a fresh
# portable folder as the build makes it (executable, images, the preset rules), the window on
# the X display, "开始" clicked, and a share text copied with wl-copy is captured: its link and
# extraction code are auto-saved to record.xlsx. Without a preset database a custom rule is
# typed in first (the link alone is then checked). Run under wayland_session.sh with DISPLAY
# set (xvfb-run). SHOT=file.png keeps a screenshot.
# Usage: wayland_program.sh BIN_DIR
set -u
source "$(dirname "$0")/helpers.sh"
bin="$1"
[[ -n "${DISPLAY:-}" && -n "${WAYLAND_DISPLAY:-}" ]] || { echo "SKIPPED: needs DISPLAY and WAYLAND_DISPLAY"; exit 77; }
for tool in xdotool /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed (scripts/deps.sh test)"; exit 77; }
done
folder="$(program_folder "$bin")"
presets=no
[[ -f "$folder/system.db" ]] && presets=yes
pid=""
cleanup() {
  [[ -n "$pid" ]] && end_process "$pid"
  rm -rf "$folder"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }

link='https://pan.baidu.com/s/1AbCdEfGhIjK'
code='x7k9'
(cd "$folder" && exec env -u QT_QPA_PLATFORM ./quenlor >"$folder/out.log" 2>&1) &
pid=$!
find_window
[[ -n "$window" ]] || fail "the window did not appear: $(head -3 "$folder/out.log")"
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 0.5
if [[ $presets == no ]]; then
  # The custom rule's expression box.
  xdotool mousemove $((X + 326)) $((Y + 195)) click 1
  sleep 0.2
  xdotool type --delay 10 'https://pan.baidu.com/s/*'
fi
# The toolbar's third button, "开始".
xdotool mousemove $((X + 113)) $((Y + 23)) click 1
sleep 0.5
printf '链接: %s 提取码: %s 复制这段内容后打开百度网盘' "$link" "$code" | wl-copy >/dev/null 2>&1

captured=""
for _ in $(seq 50); do
  sleep 0.1
  [[ -f "$folder/record.xlsx" ]] || continue
  captured="$(/usr/bin/python3 - "$folder/record.xlsx" <<'PY' 2>/dev/null
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
for sheet in book.worksheets:
    for row in sheet.iter_rows(values_only=True):
        if len(row) > 2 and isinstance(row[1], str) and row[1].startswith("https://"):
            print(row[1], row[2] or "")
PY
)"
  [[ "$captured" == *"$link"* ]] && break
done
[[ -n "${SHOT:-}" ]] && import -window root "$SHOT" 2>/dev/null
[[ "$captured" == *"$link"* ]] || fail "the copied link was not captured (record.xlsx: [${captured}])"
if [[ $presets == yes ]]; then
  [[ "$captured" == "$link $code" ]] || fail "the preset rule did not take the code (record.xlsx: [${captured}])"
fi
echo "captured [$captured] through $(basename "$WAYLAND_DISPLAY") (preset rules: $presets)"
echo "1 passed, 0 failed"
