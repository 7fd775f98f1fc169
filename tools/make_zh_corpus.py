#!/usr/bin/env python3
"""Writes a Simplified Chinese text of about SIZE megabytes for the conversion benchmark.

    tools/make_zh_corpus.py OUT [SIZE_MB]

The sentences are the Simplified Chinese translations of the installed programs
(/usr/share/locale/zh_CN/**/*.mo), shuffled with a fixed seed and repeated until the
size is reached, one translation a line.
"""
import glob
import gettext
import random
import sys


def messages():
    out = []
    for path in sorted(glob.glob("/usr/share/locale/zh_CN/**/*.mo", recursive=True)):
        try:
            with open(path, "rb") as f:
                cat = gettext.GNUTranslations(f)._catalog
        except Exception:
            continue
        for key, value in cat.items():
            if not key or not isinstance(value, str):
                continue
            if any("\u4e00" <= ch <= "\u9fff" for ch in value):
                out.append(value.replace("\r", " ").replace("\n", " "))
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    size = int(float(sys.argv[2] if len(sys.argv) > 2 else 20) * 1024 * 1024)
    lines = messages()
    if not lines:
        sys.exit("no Simplified Chinese translations found")
    rng = random.Random(1)
    written = 0
    with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
        while written < size:
            rng.shuffle(lines)
            for line in lines:
                data = line + "\n"
                f.write(data)
                written += len(data.encode("utf-8"))
                if written >= size:
                    break
    print(f"{sys.argv[1]}: {written} bytes from {len(lines)} translations")


if __name__ == "__main__":
    main()
