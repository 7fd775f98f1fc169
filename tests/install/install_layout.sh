#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: every file of the installed layout is there, the
# desktop entry validates and names what the program sets, the manual page covers every
# command, and the installed quenlor-cli finds its export template in share/quenlor
# (the data-folder rule sees the prefix layout); every command runs from the prefix, and
# quenlor-cli copied alone into an empty folder still runs every command.
# Usage: install_layout.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build="$1" src="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quenlor bin/quenlor-cli share/quenlor/system.db share/quenlor/images/Template.html share/quenlor/images/start.ico share/applications/org.quenlor.Quenlor.desktop \
  share/man/man1/quenlor-cli.1.gz; do
  [[ -e "$prefix/$f" ]] || fail "$f is not installed"
done
for s in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${s}x${s}/apps/org.quenlor.Quenlor.png"
  [[ -f "$icon" ]] || fail "icon $s missing"
  # PNG width and height are the big-endian words at bytes 16 and 20.
  [[ "$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')" == "${s}x${s}" ]] ||
    fail "icon $s has another size"
done
[[ ! -e "$prefix/share/quenlor/images/ORIGIN.md" && ! -e "$prefix/share/quenlor/images/.gitkeep" ]] ||
  fail "notes of the source tree are installed"
# Nothing of the portable layout lands in the prefix.
[[ ! -e "$prefix/quenlor" && ! -e "$prefix/system.db" && ! -e "$prefix/images" ]] || fail "portable files in the prefix"

entry="$prefix/share/applications/org.quenlor.Quenlor.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
for key in 'Name=' 'Name\[zh_CN\]=' 'Comment=' 'Comment\[zh_CN\]=' 'Categories=Utility;$' 'Exec=quenlor$' \
  'Icon=org.quenlor.Quenlor$' 'StartupWMClass=quenlor$'; do
  grep -q "^$key" "$entry" || fail "desktop entry lacks $key"
done
# The window's class is the executable's name; the desktop file name the program sets
# is the entry's own.
grep -q 'setDesktopFileName(QStringLiteral("org.quenlor.Quenlor"))' "$src/src/shell/app.cpp" ||
  fail "the program does not name its desktop entry"

page="$(zcat "$prefix/share/man/man1/quenlor-cli.1.gz")"
for cmd in $("$prefix/bin/quenlor-cli" --help | sed -n 's/^  \([a-z][a-z0-9-]*\).*/\1/p'); do
  grep -q "^\.SS $cmd\$" <<<"$page" || fail "the manual page has no section for $cmd"
done
grep -q '^\.TH QUENLOR\\-CLI 1' <<<"$page" || fail "manual page header"

printf '1\thttps://pan.example/s/a\tab12\t\tR\n' | "$prefix/bin/quenlor-cli" export --format html "$prefix/out.html" ||
  fail "the installed quenlor-cli cannot export a page from its template"
grep -q 'https://pan.example/s/a' "$prefix/out.html" || fail "the exported page lacks the link"

# Every command from the prefix (the clipboard without a display: its usage), and again
# from a copy of quenlor-cli alone in an empty folder.
commands() { # quenlor-cli folder
  local cli="$1" dir="$2"
  [[ "$(printf '  第1章 开始\n' | "$cli" text)" == "第1章 开始" ]] || fail "$cli: the text command"
  [[ "$("$cli" numeral 12)" == "一十二" ]] || fail "$cli: the numeral command"
  printf 'a\nb' | "$cli" write --encoding GBK "$dir/w.txt" && [[ "$("$cli" read "$dir/w.txt")" == $'a\nb' ]] ||
    fail "$cli: the write and read commands"
  printf '<b>x</b>' | "$cli" cfhtml --encode | "$cli" cfhtml | grep -q '<b>x</b>' || fail "$cli: the cfhtml command"
  "$cli" clipboard --help | grep -q '^Usage: quenlor-cli clipboard' || fail "$cli: the clipboard command"
  local rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$cli" clipboard get >/dev/null 2>&1 || rc=$?
  [[ $rc == 1 ]] || fail "$cli: clipboard get without a display: exit $rc, not 1"
  printf '1\thttps://pan.example/s/a\tab12\t\tR\n' | "$cli" export --format xlsx "$dir/out.xlsx" ||
    fail "$cli: the export command"
  [[ "$(printf '漢' | "$cli" convert t2s)" == "汉" ]] || fail "$cli: the convert command"
  [[ "$(printf 'x https://pan.example/s/a\n' | "$cli" links --expr 'https://pan.example/s/*' | cut -f2)" == \
    "https://pan.example/s/a" ]] || fail "$cli: the links command"
}
commands "$prefix/bin/quenlor-cli" "$prefix"
mkdir "$prefix/alone"
cp "$prefix/bin/quenlor-cli" "$prefix/alone/"
commands "$prefix/alone/quenlor-cli" "$prefix/alone"
echo "install layout: passed"
