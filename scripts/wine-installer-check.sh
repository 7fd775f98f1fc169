#!/usr/bin/env bash
# The Windows installer under Wine on a private Xvfb, in a fresh Wine prefix and home:
#   1. silent install (/S): the program files, installed.txt, the Start-menu shortcut and the
#      per-user uninstall entry (name, version, publisher, icon, size, uninstall commands);
#      the installer's own icon and version details;
#   2. the installed program started from its folder: scripts/wine-smoke.sh with the data
#      folder %APPDATA%\quenlor (the preset rules copied there, a share text captured into
#      record.xlsx there, system.db written there, the program folder unchanged);
#   3. silent uninstall: nothing removed while Quenlor runs; once it is closed, program
#      folder, shortcut and uninstall entry gone, the data kept;
#   4. the installer with its pages in a Chinese session (Next through every page, the
#      desktop shortcut ticked, Quenlor started from the finish page and closed), then the
#      uninstaller with its pages (its confirmation says the data is kept);
#   5. /ALLUSERS: into Program Files, the common Start menu and an HKLM entry, and out again;
#   6. the first page in an English session is in English.
# Screenshots of the pages go to OUT (optional).
# Usage: scripts/wine-installer-check.sh SETUP.EXE [OUT]
set -euo pipefail
if [[ -z "${QUENLOR_SMOKE_INNER:-}" ]]; then
  export QUENLOR_SMOKE_INNER=1
  exec xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$@"
fi
cd "$(dirname "$0")/.."
root="$PWD"
setup="$(realpath "$1")"
shots="${2:-}"
[[ -z "$shots" ]] || { mkdir -p "$shots"; shots="$(realpath "$shots")"; }
version="$(basename "$setup")"
version="${version#Quenlor-}"
version="${version%-win64-setup.exe}"
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
work="$(mktemp -d)"
# A home of its own: Wine links the user's Desktop and documents folders into it.
export HOME="$work/home" WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8
mkdir -p "$HOME" "$WINEPREFIX"
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$wine" wineboot >/dev/null 2>&1 || true

fail=0
pass=0
check() { # name condition-result detail
  if [[ "$2" == 0 ]]; then pass=$((pass + 1)); echo "ok   $1"; else fail=$((fail + 1)); echo "FAIL $1: $3"; fi
}
winvar() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unixpath() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenlor'
regvalue() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
# Waits until every process of the prefix has ended and the (not persistent) wineserver with
# them: an uninstaller copies itself to the temporary folder and runs from there, so the
# command that started it returns at once.
settle() { "$wineserver" -w; }
# The first window whose title starts with the text, within 30 s.
window() {
  local w=""
  for _ in $(seq 1 300); do
    w="$(xdotool search --name "^$1" 2>/dev/null | head -1 || true)"
    [[ -z "$w" ]] || break
    sleep 0.1
  done
  echo "$w"
}
shot() { # name window: the window with a margin of 4 pixels
  [[ -n "$shots" ]] || return 0
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$2" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  import -window root -crop "$((WIDTH + 8))x$((HEIGHT + 8))+$((X - 4))+$((Y - 4))" +repage "$shots/$1.png"
}

inst="$(unixpath "$(winvar LOCALAPPDATA)\\Programs\\Quenlor")"
data="$(unixpath "$(winvar APPDATA)\\quenlor")"
menu="$(unixpath "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")/Quenlor.lnk"
desktop="$(unixpath "$(winvar USERPROFILE)\\Desktop")/Quenlor.lnk"

echo "-- the installer file"
rc="$(x86_64-w64-mingw32-windres -i "$setup" -O rc 2>/dev/null || true)"
missing=""
for want in RT_GROUP_ICON "VALUE \"ProductVersion\", \"$version\"" "VALUE \"CompanyName\"" "VALUE \"LegalCopyright\""; do
  grep -qF "$want" <<<"$rc" || missing+=" [$want]"
done
check "setup.exe carries its icon and version details" "$([[ -z "$missing" ]]; echo $?)" "missing:$missing"

echo "-- 1. silent install"
status=0
"$wine" "$setup" /S || status=$?
settle
check "setup.exe /S ends with 0" "$status" "exit $status"
missing=""
for f in quenlor.exe quenlor-cli.exe installed.txt uninstall.exe system.db LICENSE.txt THIRD-PARTY.txt \
  licenses/LGPL-3.0.txt licenses/Qt-third-party.txt 使用说明.txt images/Template.html plugins/platforms/qwindows.dll; do
  [[ -f "$inst/$f" ]] || missing+=" $f"
done
check "program files in %LOCALAPPDATA%\\Programs\\Quenlor" "$([[ -z "$missing" ]]; echo $?)" "missing:$missing"
check "Start-menu shortcut" "$([[ -f "$menu" ]]; echo $?)" "no $menu"
check "no desktop shortcut unless asked for" "$([[ ! -e "$desktop" ]]; echo $?)" "$desktop exists"
winst="$(winvar LOCALAPPDATA)\\Programs\\Quenlor"
entry="DisplayName=$(regvalue DisplayName) DisplayVersion=$(regvalue DisplayVersion) Publisher=$(regvalue Publisher)"
entry+=" DisplayIcon=$(regvalue DisplayIcon) InstallLocation=$(regvalue InstallLocation)"
expected="DisplayName=Quenlor DisplayVersion=$version Publisher=Quenlor DisplayIcon=$winst\\quenlor.exe,0"
expected+=" InstallLocation=$winst"
check "uninstall entry: name, version, publisher, icon, folder" "$([[ "$entry" == "$expected" ]]; echo $?)" "$entry"
size="$(regvalue EstimatedSize)"
check "uninstall entry: size" "$([[ -n "$size" ]] && (( size > 10000 )); echo $?)" "EstimatedSize '$size'"
check "uninstall entry: commands" "$([[ "$(regvalue UninstallString)" == "\"$winst\\uninstall.exe\"" &&
  "$(regvalue QuietUninstallString)" == "\"$winst\\uninstall.exe\" /S" ]]; echo $?)" \
  "$(regvalue UninstallString) / $(regvalue QuietUninstallString)"
check "no data folder before the first start" "$([[ ! -e "$data" ]]; echo $?)" "$data exists"

echo "-- 2. the installed program (wine-smoke.sh, data in %APPDATA%\\quenlor)"
status=0
settle
QUENLOR_SMOKE_PREFIX="$WINEPREFIX" QUENLOR_SMOKE_DATA="$data" scripts/wine-smoke.sh "$inst" "${shots:-$work}/installed" || status=$?
check "the installed program starts, captures and keeps its data in %APPDATA%\\quenlor" "$status" "wine-smoke.sh failed"

echo "-- 3. silent uninstall"
# While Quenlor runs the uninstaller removes nothing (run in place with _?= so that it is
# waited for).
(cd "$inst" && exec "$wine" ./quenlor.exe) >"$work/running.log" 2>&1 &
running="$(window "Quenlor    ——V")"
if [[ -n "$running" ]]; then
  before="$(cd "$inst" && find . | sort)"
  "$wine" "$inst/uninstall.exe" /S "_?=$winst" || true
  check "nothing removed while Quenlor runs" "$([[ "$(cd "$inst" && find . | sort)" == "$before" &&
    -n "$(regvalue DisplayName)" ]]; echo $?)" "files or entry removed"
  xdotool windowfocus "$running" >/dev/null 2>&1 || true
  xdotool key alt+F4
  settle
else
  check "Quenlor starts for the running-program check" 1 "no main window"
fi
status=0
"$wine" "$inst/uninstall.exe" /S || status=$?
settle
check "uninstall.exe /S ends with 0" "$status" "exit $status"
check "program folder removed" "$([[ ! -e "$inst" ]]; echo $?)" "left: $(ls -A "$inst" 2>/dev/null | tr '\n' ' ')"
check "Start-menu shortcut removed" "$([[ ! -e "$menu" ]]; echo $?)" "$menu left"
check "uninstall entry removed" "$(! "$wine" reg query "$key" >/dev/null 2>&1; echo $?)" "$key left"
check "the user's data kept" "$([[ -f "$data/system.db" && -f "$data/record.xlsx" ]]; echo $?)" \
  "$(ls -A "$data" 2>/dev/null | tr '\n' ' ')"

echo "-- 4. install and uninstall with their pages, in Chinese"
locales="$work/locale"
mkdir -p "$locales"
if localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8" >/dev/null 2>&1; then
  (export LOCPATH="$locales" LANG=zh_CN.UTF-8; exec "$wine" "$setup") >"$work/setup.log" 2>&1 &
  win="$(window "Quenlor 安装")"
  check "the pages are in Chinese in a Chinese session" "$([[ -n "$win" ]]; echo $?)" \
    "no window 'Quenlor 安装': $(xdotool search --name . getwindowname %@ 2>/dev/null | sort -u | tr '\n' ' ')"
  if [[ -n "$win" ]]; then
    # Welcome, licence, components (the desktop shortcut ticked), folder (Install), finish
    # (Quenlor started from it). Each key waits for the page it is meant for.
    sleep 1
    shot setup-welcome "$win"
    xdotool key Return && sleep 1 && shot setup-licence "$win"
    xdotool key Return && sleep 1
    xdotool key Down space && sleep 0.5 && shot setup-components "$win"
    xdotool key Return && sleep 1 && shot setup-folder "$win"
    xdotool key Return
    for _ in $(seq 1 300); do [[ -f "$inst/uninstall.exe" ]] && break; sleep 0.1; done
    sleep 2
    shot setup-finish "$win"
    xdotool key Return
    main="$(window "Quenlor    ——V")"
    check "Quenlor started from the finish page" "$([[ -n "$main" ]]; echo $?)" "no main window"
    if [[ -n "$main" ]]; then
      sleep 2
      xdotool windowactivate --sync "$main" >/dev/null 2>&1 || xdotool windowfocus "$main" || true
      xdotool key alt+F4
    fi
    settle
    check "desktop shortcut when ticked" "$([[ -f "$desktop" ]]; echo $?)" "no $desktop"
    check "installed again, with its entry" "$([[ -f "$inst/quenlor.exe" && "$(regvalue DisplayName)" == Quenlor ]]; echo $?)" \
      "no program or no uninstall entry"

    (export LOCPATH="$locales" LANG=zh_CN.UTF-8; exec "$wine" "$inst/uninstall.exe") >"$work/uninstall.log" 2>&1 &
    unwin="$(window "Quenlor 卸载")"
    check "the uninstaller's pages are in Chinese" "$([[ -n "$unwin" ]]; echo $?)" "no window 'Quenlor 卸载'"
    if [[ -n "$unwin" ]]; then
      sleep 1
      shot uninstall-confirm "$unwin"
      xdotool key Return
      for _ in $(seq 1 300); do [[ ! -e "$inst/quenlor.exe" ]] && break; sleep 0.1; done
      sleep 1
      shot uninstall-done "$unwin"
      xdotool key Return
    fi
    settle
    check "uninstalled with its pages: folder, shortcuts and entry gone, data kept" \
      "$([[ ! -e "$inst" && ! -e "$menu" && ! -e "$desktop" && -f "$data/system.db" ]] &&
        ! "$wine" reg query "$key" >/dev/null 2>&1; echo $?)" \
      "folder: $(ls -A "$inst" 2>/dev/null | tr '\n' ' ') menu: $([[ -e "$menu" ]] && echo left) desktop: $([[ -e "$desktop" ]] && echo left)"
  fi
else
  echo "     (no zh_CN locale can be made here: localedef needs Debian's locales package; the Chinese pages are not checked)"
fi

echo "-- 5. for all users (/ALLUSERS, as an administrator: Wine's user is one)"
status=0
"$wine" "$setup" /S /ALLUSERS || status=$?
settle
pf="$(unixpath "$(winvar ProgramW6432)\\Quenlor")"
common="$(unixpath "$(winvar ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs")/Quenlor.lnk"
hklm='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenlor'
location="$("$wine" reg query "$hklm" /v InstallLocation 2>/dev/null | tr -d '\r' | sed -n 's/^ *InstallLocation *REG_SZ *//p')"
check "installed into Program Files with the common shortcut and an HKLM entry" \
  "$([[ $status == 0 && -f "$pf/quenlor.exe" && -f "$pf/installed.txt" && -f "$common" &&
    "$location" == "$(winvar ProgramW6432)\\Quenlor" ]]; echo $?)" "exit $status, entry folder '$location'"
"$wine" "$pf/uninstall.exe" /S /ALLUSERS || true
settle
check "uninstalled for all users" "$([[ ! -e "$pf" && ! -e "$common" ]] && ! "$wine" reg query "$hklm" >/dev/null 2>&1; echo $?)" \
  "left: $(ls -A "$pf" 2>/dev/null | tr '\n' ' ')"

echo "-- 6. the first page in an English session"
"$wine" "$setup" >"$work/setup-en.log" 2>&1 &
win="$(window "Quenlor Setup")"
check "the pages are in English in an English session" "$([[ -n "$win" ]]; echo $?)" "no window 'Quenlor Setup'"
sleep 1
shot setup-english "$win"
"$wineserver" -k >/dev/null 2>&1 || true
wait 2>/dev/null || true

echo "$pass passed, $fail failed"
[[ $fail -eq 0 ]]
