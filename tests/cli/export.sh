#!/usr/bin/env bash
# quenlor-cli export: text blocks, a workbook read back with openpyxl, and a web page
# loaded in headless Chromium (rows present, captured markup shown as text, no script run).
source "$(dirname "$0")/harness.sh"
data="$QUENLOR_TEST_DATA_DIR"
template="${QUENLOR_TEMPLATE:-}"
in="$data/export_links.tsv"
dashes="————————————————————"

# Text: exact blocks, CR LF, no final line break.
printf '1\tL\t\t\t自定义\n' | "$cli" export --format txt "$tmp/导出 一.txt"; check txt-exit 0 $?
check txt-three-lines "$(printf '1.【自定义】\r\nL\r\n%s' "$dashes" | od -An -tx1)" "$(od -An -tx1 < "$tmp/导出 一.txt")"
"$cli" export --format txt --encoding GBK "$tmp/导出 GBK.txt" < "$in"; check txt-gbk-exit 0 $?
check txt-gbk-reads-back "$(printf '1.【网盘】\nhttps://pan.example.com/s/1abc\n提取码：x7y8\n备注：第一章 风起\n前两行\n%s' "$dashes")" \
  "$("$cli" read "$tmp/导出 GBK.txt" | head -6)"

# Workbook, read back by a real reader.
"$cli" export --format xlsx "$tmp/链接 表.xlsx" < "$in"; check xlsx-exit 0 $?
if /usr/bin/python3 -c 'import openpyxl' 2>/dev/null; then
  got="$(/usr/bin/python3 - "$tmp/链接 表.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
print("sheets=" + ",".join(wb.sheetnames))
# Stored widths carry Excel's padding for the default font (about 0.71).
print("widths=" + ",".join(str(round(ws.column_dimensions[c].width - 0.71)) for c in "ABCDE"))
for row in ws.iter_rows(values_only=True):
    print("|".join("" if v is None else str(v).replace("\n", "\\n") for v in row))
PY
)"
  expect="sheets=链接捕获记录
widths=5,50,7,30,15
序号|链接|提取码|备注|类型
1|https://pan.example.com/s/1abc|x7y8|第一章 风起\\n前两行|网盘
2|https://b.example/\"><script>document.body.setAttribute('data-pwned','1')</script>||<img src=x onerror=\"document.body.setAttribute('data-pwned','2')\">|自定义
3|https://c.example/d?a=1&b=2|q');document.body.setAttribute('data-pwned','3');//||规则<b>粗</b>"
  check xlsx-read-back "$expect" "$got"
else
  echo "SKIP xlsx-read-back: python3-openpyxl not installed"
fi

# Replacing: the old file stays whole when writing fails.
printf 'old' > "$tmp/旧 导出.txt"
printf '1\t€\t\t\tt\n' | "$cli" export --format txt --encoding GB2312 "$tmp/旧 导出.txt" 2>/dev/null; check txt-unrepresentable-exit 1 $?
check txt-unrepresentable-keeps-old old "$(cat "$tmp/旧 导出.txt")"
"$cli" export --format xlsx "$tmp/没有/这个/表.xlsx" < "$in" 2>/dev/null; check xlsx-unwritable-exit 1 $?
check no-temporary-left "旧 导出.txt" "$(ls -A "$tmp" | grep -v -e '^导出 一.txt$' -e '^导出 GBK.txt$' -e '^链接 表.xlsx$')"

# Usage and input errors.
"$cli" export "$tmp/导出 文件" < "$in" 2>/dev/null; check no-format-exit 2 $?
"$cli" export --format pdf "$tmp/导出 文件" < "$in" 2>/dev/null; check bad-format-exit 2 $?
printf '' | "$cli" export --format txt "$tmp/导出 文件" 2>/dev/null; check no-records-exit 2 $?
printf 'a\tL\t\t\tt\n' | "$cli" export --format txt "$tmp/导出 文件" 2>/dev/null; check bad-index-exit 2 $?
printf '1\tL\n' | "$cli" export --format txt "$tmp/导出 文件" 2>/dev/null; check short-record-exit 2 $?
printf 'no markers' > "$tmp/坏 模板.html"
"$cli" export --format html --template "$tmp/坏 模板.html" "$tmp/坏 导出.html" < "$in" 2>/dev/null; check no-loop-markers-exit 2 $?
check no-loop-markers-writes-nothing no "$([[ -e "$tmp/坏 导出.html" ]] && echo yes || echo no)"
"$cli" export --format html --template "$tmp/没有 模板.html" "$tmp/导出 页.html" < "$in" 2>/dev/null; check missing-template-exit 1 $?
check help-exit 0 "$("$cli" export --help >/dev/null; echo $?)"

# The A/Z template with two rows, the first with a code.
printf 'A[@LOOP->]<tr><td>[@INDEX]</td><td>[@CODE]</td></tr>[@<-LOOP]Z' > "$tmp/模板 AZ.html"
printf '1\tL1\tk9\t\tt\n2\tL2\t\t\tt\n' | "$cli" export --format html --template "$tmp/模板 AZ.html" "$tmp/导出 AZ.html"
check az-page "$(printf 'A\r\n<tr><td>1</td><td><span class="STYLE2">k9 <input type="button" value="复制" onClick="copyToClip('"'"'k9'"'"')"></td></tr>\r\n<tr><td>2</td><td></td></tr>Z' | od -An -tx1)" \
  "$(od -An -tx1 < "$tmp/导出 AZ.html")"

# The shipped template in a headless browser.
if [[ -n "$template" ]] && command -v chromium >/dev/null; then
  "$cli" export --format html --template "$template" "$tmp/网页 导出.html" < "$in"; check html-exit 0 $?
  sandbox=(); [[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)
  profile="$(mktemp -d)"
  timeout 120 chromium --headless --disable-gpu "${sandbox[@]}" --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --user-data-dir="$profile" \
    --dump-dom "$(python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$tmp/网页 导出.html")" > "$tmp/dom.html" 2>/dev/null
  rm -rf "$profile"
  got="$(/usr/bin/python3 - "$tmp/dom.html" <<'PY'
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.cell = None; self.row = None
        self.scripts = 0; self.imgs = 0; self.buttons = []; self.body = {}; self.bolds = 0
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "body": self.body = a
        if tag == "script": self.scripts += 1
        if tag == "img": self.imgs += 1
        if tag == "b": self.bolds += 1
        if tag == "input" and a.get("type") == "button": self.buttons.append((a.get("value"), a.get("onclick")))
        if tag == "tr": self.row = []
        if tag == "td" and self.row is not None: self.cell = ""
    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None: self.row.append(self.cell); self.cell = None
        if tag == "tr" and self.row: self.rows.append(self.row); self.row = None
    def handle_data(self, d):
        if self.cell is not None: self.cell += d
p = P(); p.feed(open(sys.argv[1], encoding="utf-8").read())
print("rows=%d" % len(p.rows))
for r in p.rows: print(" | ".join(c.strip().replace("\n", "\\n") for c in r))
print("pwned=" + ",".join(k for k in p.body if k.startswith("data-")))
print("scripts=%d imgs=%d bolds=%d" % (p.scripts, p.imgs, p.bolds))
for v, oc in p.buttons: print("button=%s %s" % (v, oc))
PY
)"
  expect="rows=3
1 | https://pan.example.com/s/1abc | x7y8 | 第一章 风起\\n前两行 | 网盘
2 | https://b.example/\"><script>document.body.setAttribute('data-pwned','1')</script> |  | <img src=x onerror=\"document.body.setAttribute('data-pwned','2')\"> | 自定义
3 | https://c.example/d?a=1&b=2 | q');document.body.setAttribute('data-pwned','3');// |  | 规则<b>粗</b>
pwned=
scripts=2 imgs=0 bolds=0
button=复制 copyToClip('x7y8')
button=复制 copyToClip('q\\x27);document.body.setAttribute(\\x27data-pwned\\x27,\\x273\\x27);//')"
  check html-in-browser "$expect" "$got"
else
  echo "SKIP html-in-browser: chromium or the template not available"
fi

finish
