#!/usr/bin/env python3
"""Runs two quenlor-cli builds' `links` on the same texts and rules and fails unless both
print the same bytes (standard output and error) and exit with the same code: the forum
texts of gen_forum.py (if given), then random texts built to cut lines at awkward places
(links, codes and passwords split by line breaks of every kind, keywords at line ends,
indentation, blank lines, invalid UTF-8, long lines), each large enough to be searched in
many pieces.

Usage: bench/compare_links.py OLD_CLI NEW_CLI [--texts N] [--seed S] [FORUM_TEXT ...]"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

WORDS = ["资源", "分享", "下载", "电影", "高清", "合集", "教程", "更新", "第一季", "楼主", "回复", "感谢",
         "链接", "地址", "解压", "文件", "网盘", "附件", "一二三", "十", "12", "abc", "ab12", "Kelvin", "ſ"]
KEYS = "abcdefghijkmnpqrstuvwxyz0123456789"
BREAKS = ["\n", "\n", "\n", "\r\n", "\r", "\u2028", "\u2029", "\x0b", "\x0c", "\x85", "\n\n", "   \n", " \t\n",
          "：\n", "：：\n", ":\n", "\n\u3000\u3000", "\n   ", "\r\n\r\n"]


def key(rng, n):
    return "".join(rng.choice(KEYS) for _ in range(n))


def link(rng):
    k = key(rng, rng.randint(1, 10))
    forms = ["https://pan.example/s/" + k, "pan.example/s/" + k, "HTTPS://PAN.EXAMPLE/s/" + k,
             "/s/" + k, "https://other.example/s/" + k, "https://pan.example/s/" + k + "?pwd=" + key(rng, 4),
             "(https://pan.example/s/" + k + ")", "https://pan.example/s/" + k + ".",
             "https://pan.example/s/" + k + "，", "sub.pan.example/s/" + k, "http://pan.example/s/" + k,
             "链接pan.example/s/" + k, "'https://pan.example/s/" + k + "'"]
    return rng.choice(forms)


def code(rng):
    c = key(rng, rng.randint(1, 6))
    kw = rng.choice(["提取码", "密码", "提取码1", "提取码二", "PWD", "pwd", "码"])
    sep = rng.choice(["：", ":", " ", "", "：\n", "：  \n", "\n", "：\r\n", "【", "：（", "::\n", "\u2028"])
    return kw + sep + c


def password(rng):
    p = key(rng, rng.randint(1, 8))
    kw = rng.choice(["解压密码", "解压", "以上全部解压密码", "解压密码1"])
    sep = rng.choice(["：", ":", " ", "", "：\n", "\n\n", "【", "后即可观看"])
    return kw + sep + p


def fragment(rng):
    r = rng.random()
    if r < 0.25:
        return link(rng)
    if r < 0.40:
        return code(rng)
    if r < 0.48:
        return password(rng)
    if r < 0.75:
        return "".join(rng.choice(WORDS) for _ in range(rng.randint(1, 20)))
    if r < 0.93:
        return rng.choice(BREAKS)
    if r < 0.96:
        return rng.choice(["a", "汉", "：", " "]) * rng.randint(100, 3000)
    return rng.choice(["\ufdd0", "\U0001F600", "\u200b", "\t", " ", "\u3000"])


def random_text(rng, size):
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.01:
            out += rng.choice([b"\xff", b"\xe4\xb8", b"\xc0\xaf", b"\xed\xa0\x80", b"\x80\x80", b"\xf4\x90\x80\x80"])
        else:
            out += fragment(rng).encode("utf-8")
        if rng.random() < 0.3:
            out += b" "
    return bytes(out)


def rules(rng):
    remarks = str(rng.randint(0, 6))
    at = lambda: str(rng.randint(0, 2))
    typical = ["--expr", "https://pan.example/s/*", "--domain", "https://pan.example", "--code", "提取码|密码",
               "--password", "解压密码|解压", "--remarks", remarks]
    choices = [
        typical,
        typical + ["--code-at", at(), "--password-at", at()],
        ["--expr", "https://pan.example/s/*", "--code", "提取码", "--password", "解压", "--remarks", remarks,
         "--code-at", at(), "--password-at", at()],
        ["--expr", "pan.example/s/*?", "--domain", "pan.example", "--code", "提取码|码|PWD", "--remarks", remarks],
        ["--expr", "https?://*", "--code", "提取码|提取码1", "--password", "解压|以上全部解压密码", "--remarks", remarks],
        ["--expr", "pan\\.example/s/*+", "--domain", "https://pan.example", "--remarks", remarks],
        ["--expr", "/s/*", "--domain", "https://pan.example", "--code", "密码", "--password", "解压密码"],
        ["--expr", "*", "--remarks", rng.choice(["0", "4", "6"]), "--code", "码"],
        ["--expr", "s/.a*", "--password", "解压", "--remarks", remarks],
        # fall back to the whole text: regular keywords, an expression that may span lines, JSON
        ["--expr", "https://pan.example/s/*", "--code", "提取码[:：]?", "--remarks", remarks],
        ["--expr", "(https|http)://pan.example/s/*", "--code", "提取码", "--remarks", remarks],
        typical + ["--json"],
    ]
    return choices


def run(cli, args, path, stdin=False):
    if stdin:
        with open(path, "rb") as f:
            p = subprocess.run([cli, "links"] + args, stdin=f, capture_output=True)
    else:
        p = subprocess.run([cli, "links"] + args + [path], capture_output=True)
    return p.returncode, p.stdout, p.stderr


def compare(old, new, args, path, what, stdin=False):
    a = run(old, args, path, stdin)
    b = run(new, args, path, stdin)
    if a != b:
        print("DIFFERENT: %s, rule %s%s" % (what, " ".join(args), " (standard input)" if stdin else ""))
        print("  exit %d / %d, %d / %d bytes out, stderr %r / %r" % (a[0], b[0], len(a[1]), len(b[1]), a[2][:200], b[2][:200]))
        return False
    return True


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--texts", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("forum", nargs="*")
    a = ap.parse_intermixed_args()
    rng = random.Random(a.seed)
    bad = 0
    runs = 0
    for path in a.forum:
        for args in rules(rng)[:3] + [rules(rng)[0] for _ in range(6)]:
            runs += 1
            bad += not compare(a.old, a.new, args, path, path)
        for r in range(7):
            runs += 1
            bad += not compare(a.old, a.new, rules(rng)[0][:-1] + [str(r)], path, path)
    with tempfile.TemporaryDirectory() as tmp:
        for n in range(a.texts):
            path = os.path.join(tmp, "t%d.txt" % n)
            text = random_text(rng, rng.choice([3000, 40000, 150000, 400000]))
            if n % 25 == 24:  # a text of one line: one piece
                text = text.replace(b"\n", b" ")
            with open(path, "wb") as f:
                f.write(text)
            all_rules = rules(rng)
            picked = [all_rules[0]] + rng.sample(all_rules[1:], 3)
            for args in picked:
                runs += 1
                if not compare(a.old, a.new, args, path, "random text %d (seed %d)" % (n, a.seed)):
                    bad += 1
                    keep = "/tmp/compare_links_%d_%d.txt" % (a.seed, n)
                    with open(path, "rb") as src, open(keep, "wb") as dst:
                        dst.write(src.read())
                    print("  kept as " + keep)
            if n % 10 == 0:
                runs += 1
                bad += not compare(a.old, a.new, all_rules[0], path, "random text %d" % n, stdin=True)
    print("%d runs, %d different" % (runs, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
