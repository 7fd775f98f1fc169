#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: every file of the installed layout is there, the
# desktop entry validates and names what the program sets, the manual page covers every
# command, and the installed quenlor-cli finds its export template in share/quenlor
# (the data-folder rule sees the prefix layout) and its helper programs in lib/quenlor: every
# command runs from the prefix, and a missing helper is named, not crashed on.
# Usage: install_layout.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build="$1" src="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/quenlor bin/quenlor-cli lib/quenlor/quenlor-cli-files lib/quenlor/quenlor-cli-export \
  lib/quenlor/quenlor-cli-text lib/quenlor/quenlor-cli-clipboard share/quenlor/system.db \
  share/quenlor/images/Template.html share/quenlor/images/start.ico share/applications/org.quenlor.Quenlor.desktop \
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

# The commands of each helper, from the prefix (the clipboard without a display: its usage).
cli="$prefix/bin/quenlor-cli"
[[ "$(printf '  第1章 开始\n' | "$cli" text)" == "第1章 开始" ]] || fail "the installed text command"
[[ "$("$cli" numeral 12)" == "一十二" ]] || fail "the installed numeral command"
printf 'a\nb' | "$cli" write --encoding GBK "$prefix/w.txt" && [[ "$("$cli" read "$prefix/w.txt")" == $'a\nb' ]] ||
  fail "the installed write and read commands"
printf '<b>x</b>' | "$cli" cfhtml --encode | "$cli" cfhtml | grep -q '<b>x</b>' || fail "the installed cfhtml command"
"$cli" clipboard --help | grep -q '^Usage: quenlor-cli clipboard' || fail "the installed clipboard command"
# Without /proc (a root that has none) the helper is found beside the program quenlor-cli was
# started as, here by name through PATH (root only: a mount namespace of its own).
if [[ $(id -u) == 0 ]] && unshare -m true 2>/dev/null; then
  [[ "$(unshare -m bash -c 'mount -t tmpfs none /proc && cd / && PATH="$1/bin:$PATH" quenlor-cli numeral 12' _ "$prefix")" == "一十二" ]] ||
    fail "the installed numeral command without /proc"
fi
# Without its helper a command says which one is missing and fails; the others still run.
rm "$prefix/lib/quenlor/quenlor-cli-text"
set +e
msg="$("$cli" numeral 12 2>&1)"
rc=$?
set -e
[[ $rc == 1 && "$msg" == *"quenlor-cli numeral: the helper program quenlor-cli-text is missing"* ]] ||
  fail "a missing helper: exit $rc, '$msg'"
[[ "$(printf '漢' | "$cli" convert t2s)" == "汉" ]] || fail "convert without the text helper"
echo "install layout: passed"
