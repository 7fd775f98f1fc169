#!/usr/bin/env python3
"""Writes a forum-like UTF-8 text of about SIZE megabytes: Chinese prose with a link and
its extraction code every ~300 characters, some links written without host, passwords
and indentation now and then. Deterministic."""
import random
import sys

size = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
out = sys.argv[1]
rng = random.Random(20220714)
words = ["资源", "分享", "下载", "电影", "高清", "合集", "教程", "更新", "第一季", "楼主", "回复", "感谢",
         "好人", "收藏", "已经", "失效", "补档", "附件", "网盘", "链接", "地址", "解压", "文件", "完整版"]
target = int(size * 1024 * 1024)
parts = []
written = 0
n = 0
while written < target:
    prose = "".join(rng.choice(words) for _ in range(rng.randint(50, 70))) + "。"
    key = "".join(rng.choice("abcdefghijkmnpqrstuvwxyz0123456789") for _ in range(8))
    code = "".join(rng.choice("abcdefghijkmnpqrstuvwxyz0123456789") for _ in range(4))
    link = ("https://pan.example/s/" if n % 4 else "pan.example/s/") + key
    line = "%s\n  链接：%s 提取码：%s\n" % (prose, link, code)
    if n % 10 == 0:
        line += "解压密码：%s\n" % code[::-1]
    n += 1
    parts.append(line)
    written += len(line.encode("utf-8"))
with open(out, "w", encoding="utf-8") as f:
    f.write("".join(parts))
