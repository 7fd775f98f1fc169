#!/usr/bin/env bash
# Makes the Windows installer Quenlor-<version>-win64-setup.exe from the portable zip with
# NSIS (data/windows/quenlor.nsi): the zip's program folder is what gets installed, and the
# uninstaller's list of files to remove is written from the same folder.
# Usage: scripts/make-installer.sh ZIP OUT-FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
zip="$(realpath "$1")"
out="$(realpath "$2")"
command -v makensis >/dev/null || { echo "make-installer: makensis is missing (scripts/deps.sh package installs nsis)"; exit 1; }
name="$(basename "$zip" .zip)"                        # Quenlor-<version>-win64
version="${name#Quenlor-}"
version="${version%-win64}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 -m zipfile -e "$zip" "$work"
program="$work/$name"
[[ -f "$program/quenlor.exe" ]] || { echo "make-installer: $zip holds no $name/quenlor.exe"; exit 1; }

# The uninstaller's list: every file, then every folder deepest first (RMDir removes a folder
# only when it is empty, so nothing the user added is lost).
{
  (cd "$program" && find . -type f | sort) | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  (cd "$program" && find . -mindepth 1 -type d | sort -r) | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
} >"$work/remove.nsh"

setup="$out/$name-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DPROGRAM="$program" -DREMOVE="$work/remove.nsh" \
  -DICON="$root/src/ui/resources/quenlor.ico" -DOUTFILE="$setup" "$root/data/windows/quenlor.nsi"
echo "make-installer: $setup"
