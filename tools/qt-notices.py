#!/usr/bin/env python3
"""Writes licenses/Qt-third-party.txt: the notices of the third-party code inside the Qt
libraries that the Windows zip ships (Qt6Core, Qt6Gui, Qt6Widgets, Qt6Network and the
qwindows, qwindowsvistastyle and qico plugins), from Qt's own qt_attribution.json files.

    tools/qt-notices.py QTBASE-SOURCE-DIR [--out licenses/Qt-third-party.txt]

QTBASE-SOURCE-DIR is the unpacked source that scripts/windows-deps.sh builds (Debian's
qt6-base source package, `apt-get source qt6-base=VERSION`). Run it again when the Qt
version of the Windows build changes; the list below names the parts that the build's
configuration (scripts/windows-deps.sh build_qt) compiles into those libraries.
"""
import argparse
import glob
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Attribution ids per library, as built for Windows (no OpenGL, no D-Bus, no JPEG plugin,
# no Vulkan; bundled zlib, PCRE2, FreeType, HarfBuzz and libpng).
USED = {
    "Qt6Core.dll": ["blake2", "doubleconversion", "easing", "md4", "md5", "pcre2", "pcre2-sljit", "rfc6234",
                    "sha1", "sha3_keccak", "sha3_endian", "siphash", "tinycbor", "unicode-character-database",
                    "unicode-cldr", "zlib"],
    "Qt6Gui.dll and the qwindows plugin": ["freetype", "freetype-zlib", "freetype-bdf", "freetype-pcf", "grayraster",
                                           "harfbuzz-ng", "libpng", "md4c", "icc-sRGB-color-profile",
                                           "smooth-scaling-algorithm", "xserverhelper", "aglfn", "webgradients"],
    "Qt6Network.dll": ["psl", "libpsl"],
}


def load(src):
    entries = {}
    for path in glob.glob(os.path.join(src, "**", "qt_attribution.json"), recursive=True):
        with open(path, encoding="utf-8") as f:
            data = json.loads(f.read(), strict=False)
        for e in data if isinstance(data, list) else [data]:
            entries[e["Id"]] = (os.path.dirname(path), e)
    return entries


def version_of(src):
    cmake = os.path.join(src, ".cmake.conf")
    with open(cmake, encoding="utf-8") as f:
        m = re.search(r'QT_REPO_MODULE_VERSION "([^"]+)"', f.read())
    return m.group(1) if m else "?"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("src")
    ap.add_argument("--out", default=os.path.join(ROOT, "licenses", "Qt-third-party.txt"))
    args = ap.parse_args()
    entries = load(args.src)
    out = [
        "Third-party code inside the Qt %s libraries of the Windows program" % version_of(args.src),
        "",
        "Qt itself is licensed under the GNU Lesser General Public License version 3",
        "(LGPL-3.0.txt beside this file). Its libraries contain the following parts of",
        "other projects; each one's notice and licence follow, as Qt's source lists them",
        "(src/3rdparty/*/qt_attribution.json and the licence files named there).",
        "Written by tools/qt-notices.py.",
    ]
    for library, ids in USED.items():
        out += ["", "=" * 78, library, "=" * 78]
        for id_ in ids:
            if id_ not in entries:
                sys.exit("qt-notices: no attribution %r in %s" % (id_, args.src))
            folder, e = entries[id_]
            out += ["", "-" * 78, e["Name"]]
            if e.get("Version"):
                out.append("Version: %s" % e["Version"])
            out.append("Licence: %s" % (e.get("LicenseId") or e.get("License") or "public domain"))
            out.append("Used: %s" % " ".join(e.get("QtUsage", "").split()))
            if e.get("Copyright"):
                out += ["", e["Copyright"].strip()]
            if e.get("LicenseFile"):
                with open(os.path.join(folder, e["LicenseFile"]), encoding="utf-8", errors="replace") as f:
                    out += ["", f.read().rstrip()]
            elif e.get("License"):
                out += ["", e["License"].strip()]
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(line.rstrip() for line in out) + "\n")
    print("written: %s" % args.out)


if __name__ == "__main__":
    main()
