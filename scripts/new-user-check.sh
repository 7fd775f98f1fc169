#!/usr/bin/env bash
# The packages as a new user meets them, on a minimal Debian 12 root (run as root inside
# it by scripts/fresh-root-check.sh, with the packages of scripts/package.sh beside it):
#   1. `apt-get install ./quenlor_*.deb` pulls the dependencies;
#   2. the desktop entry passes desktop-file-validate, the AppStream metadata appstreamcli
#      validate; the manual pages and /usr/share/doc/quenlor (copyright, changelog, user
#      guide) are there;
#   3. the user starts the program under Xvfb with the entry's Exec command: the window
#      maps, the data goes to ~/.local/share/quenlor and nothing under /usr changes;
#   4. one instance: the menu command run again while the window is minimised raises that
#      window and ends with 0; after the program is killed, its socket left behind does
#      not stop the next start;
#   5. the preset rules capture a share text copied while the program listens
#      (record.xlsx in the data folder holds the link and its code);
#   6. the .tar.gz unpacked in the user's home runs portable: its own folder holds the
#      data of the run, the user's data folder is left alone.
# Usage: new-user-check.sh install|run FOLDER   (FOLDER holds quenlor_*.deb and Quenlor-*.tar.gz)
#   install  steps 1-2 and the check's own tools (needs the Debian archive)
#   run      steps 3-6 (needs no network; the caller may run it without one, so that its
#            virtual display cannot meet another one of the machine)
set -euo pipefail
mode="$1"
pkgs="$(cd "$2" && pwd)"
export DEBIAN_FRONTEND=noninteractive
fail() { echo "new-user-check: FAILED: $*"; exit 1; }
entry=/usr/share/applications/org.quenlor.Quenlor.desktop

if [[ "$mode" == "install" ]]; then

echo "-- 1. apt-get install ./quenlor_*.deb"
apt-get update -q >/dev/null
(cd "$pkgs" && apt-get install -y -q ./quenlor_*.deb) >/tmp/apt-quenlor.log 2>&1 ||
  { tail -n 20 /tmp/apt-quenlor.log; fail "the package did not install"; }
grep -E "^Setting up (quenlor|libqt6widgets6|fonts-wqy)" /tmp/apt-quenlor.log || true
command -v quenlor >/dev/null || fail "quenlor is not on the PATH"
quenlor-cli --version
# The commands with large libraries of their own, from the PATH.
[[ "$(quenlor-cli numeral 12)" == "一十二" ]] || fail "quenlor-cli numeral"
printf '1\thttps://pan.example/s/a\tab12\t\tR\n' | quenlor-cli export --format xlsx /tmp/cli-export.xlsx ||
  fail "quenlor-cli export"
quenlor-cli clipboard --help >/dev/null || fail "quenlor-cli clipboard"

echo "-- 2. desktop entry"
# The tools of the check itself (not of the program).
apt-get install -y -q --no-install-recommends desktop-file-utils appstream xvfb xauth xdotool openbox xclip unzip sqlite3 \
  >/tmp/apt-tools.log 2>&1 || { tail /tmp/apt-tools.log; fail "the check's tools did not install"; }
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -E "^(Name|Name\[zh_CN\]|Comment|Comment\[zh_CN\]|Categories|Exec|Icon|StartupWMClass)=" "$entry"
[[ -f /usr/share/icons/hicolor/256x256/apps/org.quenlor.Quenlor.png ]] || fail "icon missing"
zcat /usr/share/man/man1/quenlor-cli.1.gz | grep -q "^.SS links" || fail "manual page of quenlor-cli"
zcat /usr/share/man/man1/quenlor.1.gz | grep -q "^.SH NAME" || fail "manual page of quenlor"
for doc in copyright changelog.gz 使用说明.md; do
  [[ -s "/usr/share/doc/quenlor/$doc" ]] || fail "/usr/share/doc/quenlor/$doc missing"
done
appstreamcli validate --no-net /usr/share/metainfo/org.quenlor.Quenlor.metainfo.xml || fail "appstreamcli validate"
id li >/dev/null 2>&1 || useradd -m -s /bin/bash li
echo "new-user-check install: passed"
exit 0
fi

[[ "$mode" == "run" ]] || fail "unknown mode $mode"
exec_cmd="$(sed -n 's/^Exec=//p' "$entry" | head -n 1)"
home=/home/li
data="$home/.local/share/quenlor"
share='链接: https://pan.baidu.com/s/1qZ3T8vFhXkLmN0pRsTuVwA?pwd=8k2j 提取码: 8k2j 复制这段内容后打开百度网盘手机App，操作更方便哦'

# as_user SCRIPT: runs bash SCRIPT as the user, in the home folder, under Xvfb with a window
# manager. Inside: start CMD (waits for the window), copy TEXT, close.
cat >/tmp/session-helpers <<'HELPERS'
start() { # command...: starts the program, waits until its window maps
  "$@" >>"$HOME/program.log" 2>&1 & pid=$!
  for i in $(seq 1 120); do
    wid=$(xdotool search --onlyvisible --name "Quenlor" 2>/dev/null | head -n 1)
    [[ -n $wid ]] && { echo "window mapped: $(xdotool getwindowname "$wid")"; return 0; }
    kill -0 $pid 2>/dev/null || { echo "the program ended before its window mapped"; return 1; }
    sleep 0.5
  done
  echo "no window mapped"; return 1
}
close() { # closes the window with Alt+F4 and waits for the program to end
  xdotool windowactivate --sync "$wid" key --clearmodifiers alt+F4
  for i in $(seq 1 60); do kill -0 $pid 2>/dev/null || break; sleep 0.5; done
  if kill -0 $pid 2>/dev/null; then echo "the program did not end"; kill $pid; return 1; fi
  wait $pid
}
again() { # command...: a second start while the window is minimised hands over and ends
  xdotool windowminimize --sync "$wid"
  timeout 20 "$@" >>"$HOME/program.log" 2>&1 || { echo "the second start did not end with 0"; return 1; }
  local shown=
  for i in $(seq 1 20); do
    shown=$(xdotool search --onlyvisible --name "Quenlor" 2>/dev/null | tr "\n" " ")
    [[ $shown == "$wid " ]] && break
    sleep 0.5
  done
  [[ $shown == "$wid " ]] || { echo "after the second start the visible windows are: $shown"; return 1; }
  kill -0 $pid || { echo "the first program ended"; return 1; }
  echo "the second start ended with 0 and raised window $wid"
}
crash() { kill -9 $pid; wait $pid 2>/dev/null; echo "program killed; its socket: $(ls /tmp/quenlor-*.socket 2>/dev/null)"; }
copy() { printf '%s' "$1" | xclip -selection clipboard -i; sleep 2; }
# Starts openbox and waits until it manages the screen (started again if it ended).
wm() {
  for try in 1 2 3; do
    openbox >/dev/null 2>&1 & local pid=$!
    for i in $(seq 1 40); do
      xdotool get_desktop >/dev/null 2>&1 && return 0
      kill -0 $pid 2>/dev/null || break
      sleep 0.5
    done
  done
  echo "openbox did not start"; return 1
}
HELPERS
chmod 644 /tmp/session-helpers
as_user() {
  su - li -c "xvfb-run -a -s '-screen 0 1920x1080x24' bash -c 'source /tmp/session-helpers; wm && $1'"
}
setting() { # db key value: what the settings dialog stores when OK is pressed (fixed words only)
  sqlite3 "$1" "DELETE FROM setup WHERE name = '$2'; INSERT INTO setup (name, value) VALUES ('$2', '$3');"
}
rules() { sqlite3 "$1" "SELECT count(*) FROM screen"; }

echo "-- 3. first start from the menu command ($exec_cmd)"
touch /tmp/before-start
as_user "start $exec_cmd && close" || fail "the installed program did not start and close"
[[ -f "$data/system.db" ]] || fail "no system.db in $data"
echo "data folder: $(ls "$data" | tr '\n' ' ')  rules: $(rules "$data/system.db")"
[[ "$(rules "$data/system.db")" -ge 10 ]] || fail "the preset rules were not copied"
changed="$(find /usr -newer /tmp/before-start -not -type d 2>/dev/null | head)"
[[ -z "$changed" ]] || fail "files under /usr changed: $changed"
echo "nothing under /usr changed"

echo "-- 4. one instance"
as_user "start $exec_cmd && again $exec_cmd && close" || fail "one instance"
as_user "start $exec_cmd && crash && start $exec_cmd && close" || fail "a start after a killed one"
[[ "$(rules "$data/system.db")" -ge 10 ]] || fail "the rules are gone after the killed start"

echo "-- 5. the preset rules capture a copied share text"
setting "$data/system.db" AutoStart 1
as_user "start $exec_cmd && copy \"$share\" && close" || fail "second start"
[[ -f "$data/record.xlsx" ]] || fail "no record.xlsx in $data"
strings_xml="$(unzip -p "$data/record.xlsx" xl/sharedStrings.xml)"
grep -q "https://pan.baidu.com/s/1qZ3T8vFhXkLmN0pRsTuVwA?pwd=8k2j" <<<"$strings_xml" || fail "the link was not captured"
grep -q ">8k2j<" <<<"$strings_xml" || fail "the code was not captured"
grep -q "百度网盘" <<<"$strings_xml" || fail "the rule name is not the type"
echo "record.xlsx holds the link, its code 8k2j and the type 百度网盘"
changed="$(find /usr -newer /tmp/before-start -not -type d 2>/dev/null | head)"
[[ -z "$changed" ]] || fail "files under /usr changed: $changed"

echo "-- 6. the portable archive"
install -o li -m 644 "$pkgs"/Quenlor-*.tar.gz "$home/"
su - li -c "mkdir -p apps && tar -C apps -xzf Quenlor-*.tar.gz"
folder="$(ls -d "$home"/apps/Quenlor-*)"
ls "$folder"
stamp="$(stat -c %Y "$data/system.db")"
setting "$folder/system.db" AutoStart 1
as_user "start $folder/quenlor && copy \"$share\" && close" || fail "the portable program did not start and close"
[[ -f "$folder/record.xlsx" ]] || fail "no record.xlsx in the portable folder"
unzip -p "$folder/record.xlsx" xl/sharedStrings.xml | grep -q "pan.baidu.com/s/1qZ3T8vFhXkLmN0pRsTuVwA" ||
  fail "the portable program did not capture the link"
[[ "$(stat -c %Y "$data/system.db")" == "$stamp" ]] || fail "the portable run wrote into $data"
echo "portable folder: $(ls "$folder" | tr '\n' ' ')"
[[ "$(su - li -c "$folder/quenlor-cli numeral 12")" == "一十二" ]] ||
  fail "the portable quenlor-cli does not run numeral"
echo "new-user-check: passed"
