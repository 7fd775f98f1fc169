#!/usr/bin/env python3
"""Writes ROWS link records as `quenlor-cli links` prints them (index, link, code, remarks,
type; TAB-separated, fields escaped): about a third of the links repeat with other codes and
remarks, a few fields hold escaped TABs, line breaks or backslashes. Deterministic.
Usage: gen_records.py OUT [ROWS]"""
import random
import sys

out = sys.argv[1]
rows = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
rng = random.Random(20221019)
alnum = "abcdefghijkmnpqrstuvwxyz0123456789"
words = ["资源", "分享", "下载", "电影", "高清", "合集", "教程", "更新", "第一季", "楼主", "回复", "网盘"]
links = []
lines = []
for i in range(rows):
    if links and rng.random() < 0.33:
        link = rng.choice(links)
    else:
        link = "https://pan.example/s/" + "".join(rng.choice(alnum) for _ in range(rng.randint(8, 23)))
        links.append(link)
    code = "".join(rng.choice(alnum) for _ in range(4)) if rng.random() < 0.7 else ""
    remarks = "".join(rng.choice(words) for _ in range(rng.randint(0, 12)))
    if rng.random() < 0.02:
        remarks += rng.choice(["\\t", "\\n", "\\\\", "\\r"]) + "备注"
    lines.append("%d\t%s\t%s\t%s\t网盘\n" % (i + 1, link, code, remarks))
with open(out, "w", encoding="utf-8", newline="\n") as f:
    f.write("".join(lines))
