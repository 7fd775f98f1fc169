#!/usr/bin/env python3
"""Builds the two conversion dictionaries of src/transform/dict from OpenCC's data.

    tools/gen_dicts.py [--opencc-dir /usr/share/opencc] [--out src/transform/dict]

Characters come from STCharacters/TSCharacters (first candidate), phrases from
STPhrases/TSPhrases (first candidate); only entries whose value has as many characters as
the key are kept, so a conversion keeps every position. Then tools/dict_own.tsv is laid
over them and takes precedence. Output: one "key<TAB>value" line per key, keys in
ascending code-point order, UTF-8, LF.
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def read_ocd2(opencc_dir, name, tmp):
    src = os.path.join(opencc_dir, name + ".ocd2")
    dst = os.path.join(tmp, name + ".txt")
    subprocess.run(["opencc_dict", "-i", src, "-o", dst, "-f", "ocd2", "-t", "text"], check=True)
    entries = {}
    with open(dst, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line:
                continue
            parts = line.split("\t")
            if len(parts) != 2 or not parts[0] or not parts[1]:
                sys.exit(f"{name}:{lineno}: malformed line")
            key, value = parts[0], parts[1].split(" ")[0]
            if len(value) == len(key):
                entries[key] = value
    return entries


def read_own(path):
    own = {"s2t": {}, "t2s": {}}
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 3 or parts[0] not in own or len(parts[1]) != len(parts[2]) or not parts[1]:
                sys.exit(f"{path}:{lineno}: malformed entry")
            own[parts[0]][parts[1]] = parts[2]
    return own


def write(path, entries):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for key in sorted(entries):
            f.write(f"{key}\t{entries[key]}\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--opencc-dir", default="/usr/share/opencc")
    ap.add_argument("--out", default=os.path.join(ROOT, "src", "transform", "dict"))
    args = ap.parse_args()
    own = read_own(os.path.join(HERE, "dict_own.tsv"))
    with tempfile.TemporaryDirectory() as tmp:
        hant = read_ocd2(args.opencc_dir, "STCharacters", tmp)
        hant.update(read_ocd2(args.opencc_dir, "STPhrases", tmp))
        hans = read_ocd2(args.opencc_dir, "TSCharacters", tmp)
        hans.update(read_ocd2(args.opencc_dir, "TSPhrases", tmp))
    hant.update(own["s2t"])
    hans.update(own["t2s"])
    os.makedirs(args.out, exist_ok=True)
    write(os.path.join(args.out, "zh2hant.txt"), hant)
    write(os.path.join(args.out, "zh2hans.txt"), hans)
    print(f"zh2hant: {len(hant)} keys, zh2hans: {len(hans)} keys")


if __name__ == "__main__":
    main()
