#!/usr/bin/env bash
# Takes the README's link-tab and rule-editor screenshots under Xvfb with openbox as window
# manager. docs/link-tab.png: a batch post copied with xclip while listening (links with
# Chinese glued to them, a code in the link, a link without code, one password for all),
# captured with a rule whose expression uses '*'. docs/rule-editor.png: that rule in the
# editor with the same post in its preview. Needs xvfb, openbox, xdotool, xclip, sqlite3,
# imagemagick.
#   tools/link-shots.sh [build-dir]   (default build; uses BUILD/bin)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/${1:-build}"
bin="$build/bin"
for t in Xvfb openbox xdotool xclip sqlite3 import; do
  command -v "$t" >/dev/null || { echo "link-shots: $t is missing"; exit 1; }
done
tmp="$(mktemp -d)"
folder="$tmp/Quenlor"
mkdir -p "$folder"
cp -r "$bin/quenlor" "$bin/images" "$folder/"
cp "$build/presets/system.db" "$folder/system.db"
# The rule of the screenshot comes first in the selector; listening from the start.
sqlite3 "$folder/system.db" <<'SQL'
UPDATE screen SET sort = sort + 1;
INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, domain, remarks, sort, note)
VALUES ('网盘分享', '/s/*', '提取码|密码', '解压密码|解压', 0, 0, 'https://pan.baidu.com', 0, 0,
        '星号匹配到汉字、中文标点或引号为止；提取码写在链接中（?pwd=）时优先。');
INSERT INTO setup (name, value) VALUES ('AutoStart', '1');
SQL
post='【资源合集】第一季全集
链接1：https://pan.baidu.com/s/1AbCdEfGhIjK提取码：x7k2
链接2：https://pan.baidu.com/s/1LmNoPqRsTuV?pwd=m9p4
链接3：（备用）https://pan.baidu.com/s/1WxYzAbCdEfG
链接4：pan.baidu.com/s/1HiJkLmNoPqR，提取码：q1w2
以上全部解压密码：forum@2024.v2'

display=":$((200 + RANDOM % 300))"
Xvfb "$display" -screen 0 1024x700x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
pids=()
cleanup() {
  for p in "${pids[@]:-}"; do kill "$p" 2>/dev/null || true; done
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
export DISPLAY="$display"
sleep 1
openbox >/dev/null 2>&1 & pids+=($!)
sleep 1
(cd "$tmp" && exec "$folder/quenlor") >"$tmp/quenlor.log" 2>&1 & pids+=($!)
wid=""
for i in $(seq 1 40); do
  wid=$(xdotool search --onlyvisible --name "Quenlor" 2>/dev/null | head -n 1 || true)
  [[ -n "$wid" ]] && break
  sleep 0.25
done
[[ -n "$wid" ]] || { echo "link-shots: no window"; cat "$tmp/quenlor.log"; exit 1; }
sleep 1.5
printf '%s' "$post" | xclip -selection clipboard -i
sleep 1.5
import -window root "$root/docs/link-tab.png"

# The rule manager (toolbar), then the editor of the first rule (double click on its row).
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + ${RULES_X:-200})) $((Y + ${RULES_Y:-22})) click 1
sleep 1.5
mgr=$(xdotool search --onlyvisible --name "链接筛选" 2>/dev/null | head -n 1 || true)
[[ -n "$mgr" ]] || { import -window root "$tmp/nomgr.png"; cp "$tmp/nomgr.png" /tmp/link-shots-nomgr.png; echo "link-shots: no rule manager"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$mgr")"
xdotool mousemove $((X + 80)) $((Y + ${ROW_Y:-50})) click --repeat 2 --delay 80 1
sleep 1.5
ed=$(xdotool search --onlyvisible --name "编辑链接筛选规则" 2>/dev/null | head -n 1 || true)
[[ -n "$ed" ]] || { import -window root /tmp/link-shots-noeditor.png; echo "link-shots: no editor"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$ed")"
# The sample box: below the note, in the editor's right part.
xdotool mousemove $((X + 250)) $((Y + ${SAMPLE_Y:-225})) click 1
sleep 0.3
xdotool key ctrl+v
xdotool mousemove 5 5
sleep 1
import -frame -window "$ed" "$root/docs/rule-editor.png"
echo "link-shots: docs/link-tab.png and docs/rule-editor.png written"
