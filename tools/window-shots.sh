#!/usr/bin/env bash
# Takes the README's screenshots of the main window and its dialogs under Xvfb with
# openbox as window manager: docs/main-idle.png, main-listening.png, main-tooltip.png,
# link-tab.png, text-tab.png, rule-editor.png, settings.png, open-failed.png,
# save-dialog.png, and forum-page-plain.png and forum-page-formatted.png: tools/forum-page.html
# (a forum page of five floors) opened in Chromium and copied whole (Ctrl+A, Ctrl+C) while
# the program listens with every preset rule ticked, as plain text and with "支持格式文本".
# The program runs from a fresh portable folder with the preset rules; other copies are made
# with xclip while it listens.
# Needs xvfb, openbox, xdotool, xclip, sqlite3, imagemagick, chromium.
#   tools/window-shots.sh [build-dir] [out-dir]   (defaults build and docs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/${1:-build}/bin"
out="${2:-$root/docs}"
mkdir -p "$out"
for t in Xvfb openbox xdotool xclip sqlite3 import convert chromium; do
  command -v "$t" >/dev/null || { echo "window-shots: $t is missing"; exit 1; }
done
tmp="$(mktemp -d)"
display=":$((200 + RANDOM % 300))"
pids=()
cleanup() {
  for p in "${pids[@]:-}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]:-}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
export DISPLAY="$display"
Xvfb "$display" -screen 0 1760x768x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 & pids+=($!)
sleep 1
openbox >/dev/null 2>&1 & pids+=($!)
sleep 1

# A fresh portable folder with the preset rules; "插入字符" as the stored connect mode.
start_program() {
  folder="$tmp/Quenlor$1"
  mkdir -p "$folder"
  cp -r "$bin/quenlor" "$bin/images" "$folder/"
  cp "$root/${BUILD:-build}/presets/system.db" "$folder/system.db"
  sqlite3 "$folder/system.db" "INSERT INTO setup (name, value) VALUES ('ConnectModel', '3')"
  # Every preset rule ticked for 复合筛选.
  ids=$(sqlite3 "$folder/system.db" "SELECT group_concat(id, ',') FROM screen")
  sqlite3 "$folder/system.db" "INSERT INTO setup (name, value) VALUES ('MulScreen', '$ids')"
  (cd "$tmp" && exec env "${run_env[@]}" "$folder/quenlor") >"$tmp/quenlor$1.log" 2>&1 &
  qpid=$!
  pids+=($qpid)
  wid=""
  for i in $(seq 1 40); do
    wid=$(xdotool search --onlyvisible --name "Quenlor    " 2>/dev/null | head -n 1 || true)
    [[ -n "$wid" ]] && break
    sleep 0.25
  done
  [[ -n "$wid" ]] || { echo "window-shots: no window"; cat "$tmp/quenlor$1.log"; exit 1; }
  sleep 1
  eval "$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print "ox=" $4} /Absolute upper-left Y/ {print "oy=" $4}')"
}
stop_program() { kill "$qpid" 2>/dev/null || true; sleep 0.5; }

# Clicks at a point of the main window's client area.
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click "${3:-1}"; sleep 0.4; }
copy() { printf '%s' "$1" | xclip -selection clipboard -i; sleep 1; }
# The main window with its frame and a margin of 6 pixels.
shot() { import -window root -crop "699x583+$((ox - 7))+$((oy - 27))" +repage "$out/$1"; }
away() { xdotool mousemove $((ox + 600)) $((oy + 300)); sleep 0.3; }

run_env=() # what start_program changes in the program's environment

# Toolbar buttons and tabs, in the main window's client area.
NEW=30; CAPTURE=71; START=113; STOP=153; RULES=201; SETUP=242; BAR_Y=23
LINK_TAB="59 143"; TEXT_TAB="150 143"

start_program 1
away
shot main-idle.png

# Link capture while listening: the first preset rule (百度网盘) applies.
click $START $BAR_Y
copy "分享两集：
第一集 https://pan.baidu.com/s/1qZ3T8vFhXkLmN0pRsTuVwA 提取码: 8k2j
第二集 https://pan.baidu.com/s/1a2B3c4D5e6F7g8H9i0JkLm 提取码: x7yz"
away
shot main-listening.png
xdotool mousemove $((ox + SETUP)) $((oy + BAR_Y)); sleep 1.2
shot main-tooltip.png
away
# More posts than the table shows: it follows the newest rows. The last is a batch post in
# the shapes share texts take: Chinese glued to a link, a code written in the link, a link
# without code, a link without scheme, one password for all below the links.
for post in 1 2 3; do
  copy "第${post}帖
资源A https://pan.baidu.com/s/1Post${post}Aa9Bb8Cc7 提取码: a${post}b1
资源B https://pan.baidu.com/s/1Post${post}Dd6Ee5Ff4 提取码: c${post}d2
资源C https://pan.baidu.com/s/1Post${post}Gg3Hh2Ii1 提取码: e${post}f3"
done
copy "【资源合集】第一季全集
链接1：https://pan.baidu.com/s/1AbCdEfGhIjK提取码：x7k2
链接2：https://pan.baidu.com/s/1LmNoPqRsTuV?pwd=m9p4
链接3：（备用）https://pan.baidu.com/s/1WxYzAbCdEfG
链接4：pan.baidu.com/s/1HiJkLmNoPqR，提取码：q1w2
以上全部解压密码：forum@2024.v2"
away
shot link-tab.png

# Text capture: 插入字符 with a separator, numbering 第十章 from 9, five chapters copied.
click $TEXT_TAB
click 330 197; xdotool type --delay 30 '\n-------\n'
click 496 197; sleep 0.5; xdotool key Down Down Down Return; sleep 0.4
click 630 197; xdotool key ctrl+a; xdotool type 9
click 300 128 # the group's title: leaves the spin box
for chapter in "夜色渐深，城中灯火一盏盏亮起。
他推开窗，望见远处的山影。" "第二天清晨，雾气弥漫。
她早早起身，收拾好行囊。" "午后阳光正好，两人并肩走上山路。
一路无话。" "山顶的风很大，吹散了云。
远处的城镇只剩一片屋顶。" "天黑前他们找到一间破庙。
火光映着墙上斑驳的壁画。"; do
  copy "$chapter"
done
away
shot text-tab.png
click $STOP $BAR_Y 2>/dev/null || true
stop_program

# The settings dialog and the rule editor over a fresh window.
start_program 2
click $SETUP $BAR_Y; sleep 1
away
shot settings.png
xdotool key Escape; sleep 0.5
click $RULES $BAR_Y; sleep 1.5
m=$(xdotool search --onlyvisible --name "链接筛选规则管理窗口" | head -n 1)
eval "$(xwininfo -id "$m" | awk '/Absolute upper-left X/ {print "mx=" $4} /Absolute upper-left Y/ {print "my=" $4}')"
xdotool mousemove $((mx + 20)) $((my + 19)) click 1; sleep 1.5 # 添加
e=$(xdotool search --onlyvisible --name "添加链接筛选规则" | head -n 1)
eval "$(xwininfo -id "$e" | awk '/Absolute upper-left X/ {print "ex=" $4} /Absolute upper-left Y/ {print "ey=" $4}')"
field() { xdotool mousemove $((ex + $1)) $((ey + $2)) click 1; sleep 0.3; xdotool type --delay 40 "$3"; sleep 0.3; }
field 218 15 "示例网盘"
field 218 40 "https://pan.example"
field 218 65 "/s/*"
field 140 91 "提取码"
field 140 118 "解压密码"
xdotool mousemove $((ex + 218)) $((ey + 185)) click 1; sleep 0.3 # the note: leaves the boxes as typed
# A post pasted into the preview: what the rule as typed captures from it.
printf '%s' "网盘资源：
链接：https://pan.example/s/1AbCdE提取码：h7m1
链接：pan.example/s/2FgHiJ?pwd=k3k3（备用）
解压密码：www.example.com" | xclip -selection clipboard -i
xdotool mousemove $((ex + 280)) $((ey + 245)) click 1; sleep 0.3
xdotool key ctrl+v; sleep 0.8
xdotool mousemove $((ex + 400)) $((ey + 440)); sleep 0.3
shot rule-editor.png
stop_program

# A link opened where no browser works: xdg-open finds none (no browser on PATH, no desktop
# entries, no desktop named) and ends with 3; the status line says so. Then the save dialog
# of an export, opened again after an export into a folder: it starts there.
nobrowser="$tmp/nobrowser"
mkdir -p "$nobrowser/bin" "$nobrowser/share" "$tmp/home/导出/旧的导出"
for f in /usr/bin/* /bin/*; do
  case "$(basename "$f")" in
    x-www-browser | www-browser | gnome-www-browser | sensible-browser | chromium* | firefox* | google-chrome* | \
      iceweasel | seamonkey | mozilla | epiphany* | konqueror | links | links2 | elinks | lynx | w3m) continue ;;
  esac
  [[ -e "$nobrowser/bin/$(basename "$f")" ]] || ln -s "$f" "$nobrowser/bin/"
done
ln -s /usr/share/mime "$nobrowser/share/mime" # the file types the save dialog shows
run_env=(-u BROWSER -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID
  PATH="$nobrowser/bin" HOME="$tmp/home" XDG_DATA_HOME="$nobrowser/share" XDG_DATA_DIRS="$nobrowser/share"
  XDG_CONFIG_HOME="$nobrowser/share" XDG_CONFIG_DIRS="$nobrowser/share")
start_program 3
run_env=()
click $START $BAR_Y
copy "链接: https://pan.baidu.com/s/1AbCdEfGhIjK 提取码: x7k9 复制这段内容后打开百度网盘"
OPEN="72 290"; EXPORT_TEXT="289 290"; FIRST_ROW="130 333"
click $FIRST_ROW
click $OPEN; sleep 2
away
shot open-failed.png
click $EXPORT_TEXT; sleep 1
xdotool key ctrl+a; xdotool type --delay 20 "$tmp/home/导出/第一批.txt"; xdotool key Return; sleep 1
click $EXPORT_TEXT; sleep 1.5
shot save-dialog.png
xdotool key Escape; sleep 0.3
stop_program
# A whole forum page copied from Chromium, right of the program's window, with every preset
# rule ticked: as plain text, then with 支持格式文本.
cp "$root/tools/forum-page.html" "$tmp/page.html"
chromium --no-sandbox --test-type --user-data-dir="$tmp/chromium" --no-first-run --no-default-browser-check \
  --disable-gpu --disable-features=Translate --window-position=705,0 --window-size=1050,715 "file://$tmp/page.html" \
  >"$tmp/chromium.log" 2>&1 & pids+=($!)
page=""
for i in $(seq 1 60); do
  page=$(xdotool search --onlyvisible --class chromium 2>/dev/null | head -n 1 || true)
  [[ -n "$page" ]] && break
  sleep 0.25
done
[[ -n "$page" ]] || { echo "window-shots: no Chromium window"; cat "$tmp/chromium.log"; exit 1; }
sleep 3
SEVERAL="157 174"; FORMATTED="18 108"
for mode in plain formatted; do
  printf 'x' | xclip -selection clipboard -i # the page's copy is new to the program
  start_program "-$mode"
  xdotool windowmove "$wid" 5 60; sleep 0.5
  eval "$(xwininfo -id "$wid" | awk '/Absolute upper-left X/ {print "ox=" $4} /Absolute upper-left Y/ {print "oy=" $4}')"
  click $SEVERAL
  [[ "$mode" == formatted ]] && click $FORMATTED
  click $START $BAR_Y
  xdotool windowactivate --sync "$page"
  xdotool mousemove 1300 500 click 1; sleep 0.3
  xdotool key ctrl+a; sleep 0.3
  xdotool key ctrl+c; sleep 1.5
  xdotool mousemove 1300 700 click 1; sleep 0.5 # the selection shown no more
  import -window root -crop 1760x720+0+0 +repage "$out/forum-page-$mode.png"
  stop_program
done
echo "window-shots: main-idle, main-listening, main-tooltip, link-tab, text-tab, settings, rule-editor, open-failed, save-dialog and forum-page-* written to $out"
