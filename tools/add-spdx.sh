#!/usr/bin/env bash
# Adds the licence line "SPDX-License-Identifier: GPL-3.0-or-later" to every file the
# project wrote, in the comment form of the file's kind, and lists what it leaves alone.
# Run it again at any time: a file that has the line already is not touched.
#
#   tools/add-spdx.sh            add the line where it is missing
#   tools/add-spdx.sh --check    change nothing; list the files without it and exit 1 when
#                                there are any (scripts/spdx-check.sh)
#   tools/add-spdx.sh --list     print each file with its kind (what the two above decide)
#
# Kinds:
#   third-party  made by others, with their own licence (THIRD-PARTY.md): never touched
#   licence      a licence or notice document: never touched
#   <comment>    the project's own text: the line as a comment of that form, at the top (after
#                a "#!" line, an XML declaration or a byte-order mark); plain text shown to
#                users as it is ("text") gets it as its last line
#   sidecar      the project's own file that cannot hold a comment (a picture, binary or
#                tabular test input, Debian's changelog, the export template whose comments
#                would end up in every exported page): the line goes into FILE.license beside
#                it, the REUSE convention
# A file of a kind this script does not know fails the check: add it to kind_of below.
set -euo pipefail
cd "$(dirname "$0")/.."
mode="${1:-add}"
case "$mode" in add | --check | --list) ;; *) echo "usage: tools/add-spdx.sh [--check|--list]" >&2; exit 2 ;; esac
tag="SPDX-License-Identifier: GPL-3.0-or-later"

kind_of() { # path -> kind
  local f="$1"
  case "$f" in
    # Made by others (each with its licence in THIRD-PARTY.md).
    src/transform/dict/zh2hans.txt | src/transform/dict/zh2hant.txt) echo third-party ;;
    src/textcapture/entities.inc) echo third-party ;;
    images/*.png | images/*.ico | src/ui/resources/quenlor.ico | data/icons/*) echo third-party ;;
    # Licences and notices.
    LICENSE | licenses/* | THIRD-PARTY.md | data/debian/copyright) echo licence ;;
    src/transform/dict/LICENSE-Apache-2.0 | src/transform/dict/NOTICE) echo licence ;;
    # The project's own files that cannot hold a comment.
    *.license) echo skip ;;
    images/.gitkeep) echo skip ;;
    images/Template.html | data/debian/changelog) echo sidecar ;;
    *.png | *.ico | *.bin | tests/*.tsv) echo sidecar ;;
    # The project's own text, by comment form.
    *.cpp | *.h | *.inc | *.c | *.rc.in) echo slash ;;
    *.sh | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.toml | *.cases | .gitignore | .clang-format) echo hash ;;
    .ci/run | cmake/*.in | data/desktop/*.desktop | data/debian/lintian-overrides | tools/*.tsv) echo hash ;;
    tests/*/data/*.txt) echo hash ;; # case tables (tests/common/casetable.cpp skips "#" lines)
    *.nsi | data/windows/qt.conf) echo semicolon ;;
    *.xml | *.xml.in | *.qrc | *.manifest | *.md) echo xml ;;
    data/man/*.[0-9]) echo roff ;;
    # Text shown to users as it is: the line ends it; the Windows copies leave it out
    # (cmake/QuenlorWindowsInstall.cmake).
    data/windows/*.txt) echo text ;;
    *) echo unknown ;;
  esac
}

has_tag() { grep -qF "$tag" "$1" 2>/dev/null; }

# The line in the file's comment form, inserted at the top.
insert() { # file kind
  local f="$1" line
  case "$2" in
    slash) line="// $tag" ;;
    hash) line="# $tag" ;;
    semicolon) line="; $tag" ;;
    xml) line="<!-- $tag -->" ;;
    roff) line=".\\\" $tag" ;;
    text) line="$tag" ;;
  esac
  python3 - "$f" "$line" <<'PY'
import sys
path, line = sys.argv[1], sys.argv[2]
data = open(path, "rb").read()
bom = b"\xef\xbb\xbf" if data.startswith(b"\xef\xbb\xbf") else b""
body = data[len(bom):]
nl = b"\r\n" if b"\r\n" in body[:200] else b"\n"
first, sep, rest = body.partition(b"\n")
# Plain text for readers ends with the line; kept first elsewhere: an interpreter line, an
# XML declaration.
if not line.startswith(("//", "#", ";", "<!--", ".")):
    out = data + (b"" if data.endswith(b"\n") else nl) + line.encode() + nl
elif first.startswith(b"#!") or first.startswith(b"<?xml"):
    out = bom + first + sep + line.encode() + nl + rest
else:
    out = bom + line.encode() + nl + body
open(path, "wb").write(out)
PY
}

missing=0
while IFS= read -r f; do
  [[ -f "$f" && ! -L "$f" ]] || continue
  k="$(kind_of "$f")"
  [[ "$mode" != --list ]] || { printf '%-12s %s\n' "$k" "$f"; continue; }
  case "$k" in
    third-party | licence | skip) ;;
    unknown)
      echo "spdx: $f: unknown kind (add it to kind_of in tools/add-spdx.sh)"
      missing=$((missing + 1))
      ;;
    sidecar)
      if [[ ! -f "$f.license" ]] || ! has_tag "$f.license"; then
        if [[ "$mode" == --check ]]; then
          echo "spdx: $f: no $f.license"
          missing=$((missing + 1))
        else
          printf 'SPDX-FileCopyrightText: the Quenlor authors\n%s\n' "$tag" >"$f.license"
          echo "spdx: wrote $f.license"
        fi
      fi
      ;;
    *)
      if ! has_tag "$f"; then
        if [[ "$mode" == --check ]]; then
          echo "spdx: $f: no licence line"
          missing=$((missing + 1))
        else
          insert "$f" "$k"
          echo "spdx: $f"
        fi
      fi
      ;;
  esac
done < <(git -c core.quotePath=false ls-files --cached --others --exclude-standard | sort -u)

if [[ "$mode" == --check ]]; then
  if [[ $missing -gt 0 ]]; then echo "spdx: $missing files without their licence line"; exit 1; fi
  echo "spdx: every file the project wrote carries its licence line"
fi
