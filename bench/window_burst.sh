#!/usr/bin/env bash
# Copies made in quick succession, as a user makes them, against the real window: a
# portable copy of the program with a stored link rule, auto-save and listening at
# start, under its own Xvfb. For each gap, ten different links are copied with xclip
# that many seconds apart; afterwards record.xlsx (the auto-save) is read and the links
# of each gap that arrived are counted, and checked to be in the order of the copies.
# Usage: bench/window_burst.sh [build-dir] [gap...]   (default: build 0.5 0.2 0.1 0.05 0.02)
# Needs xvfb-run, xclip and xdotool (scripts/deps.sh test installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
shift || true
gaps=("$@")
[[ ${#gaps[@]} -gt 0 ]] || gaps=(0.5 0.2 0.1 0.05 0.02)
[[ -x "$build/bin/quenlor" ]] || { echo "window_burst: $build/bin/quenlor is missing (./run.sh builds it)"; exit 1; }

dir="$(mktemp -d)"
trap '[[ -n "${KEEP:-}" ]] && echo "kept $dir" || rm -rf "$dir"' EXIT
cp "$build/bin/quenlor" "$dir/"
cp -r "$build/bin/images" "$dir/"
python3 - "$dir/system.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE setup (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, value TEXT)")
db.execute("CREATE TABLE screen (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, expression TEXT, extraction TEXT,"
           " password TEXT, excLocat INTEGER, pwLocat INTEGER, domain TEXT, remarks INTEGER, sort INTEGER, note TEXT)")
for k, v in [("AutoStart", "1"), ("AutoSave", "1"), ("Capture", "0"), ("Screen", "0")]:
    db.execute("INSERT INTO setup (name, value) VALUES (?, ?)", (k, v))
db.execute("INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, domain, remarks, sort, note)"
           " VALUES ('网盘', '/s/*', '提取码|密码', '', 0, 0, 'https://pan.example', 0, 1, '')")
db.commit()
PY

cat >"$dir/drive.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
dir="$1"; shift
"$dir/quenlor" >"$dir/quenlor.log" 2>&1 &
pid=$!
for _ in $(seq 200); do
  xdotool search --name '监听中' >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool search --name '监听中' >/dev/null 2>&1 || { echo "window_burst: the window never started listening"; kill $pid; exit 1; }
sleep 0.5
for gap in "$@"; do
  tag="g${gap/./}"
  for k in 0 1 2 3 4 5 6 7 8 9; do
    printf '链接: https://pan.example/s/%s-%s 提取码: ab%s' "$tag" "$k" "$k" | xclip -selection clipboard -i
    sleep "$gap"
  done
  sleep 1.5
done
sleep 2
kill $pid
wait $pid 2>/dev/null || true
EOF
chmod +x "$dir/drive.sh"
xvfb-run -a -s '-screen 0 1920x1080x24' "$dir/drive.sh" "$dir" "${gaps[@]}"

python3 - "$dir/record.xlsx" "${gaps[@]}" <<'PY'
import re, sys, zipfile
path, gaps = sys.argv[1], sys.argv[2:]
try:
    z = zipfile.ZipFile(path)
except FileNotFoundError:
    print("window_burst: no record.xlsx was written"); sys.exit(1)
shared = []
if "xl/sharedStrings.xml" in z.namelist():
    shared = [re.sub(r"<[^>]+>", "", s) for s in
              re.findall(r"<si>(.*?)</si>", z.read("xl/sharedStrings.xml").decode(), re.S)]
sheet = z.read("xl/worksheets/sheet1.xml").decode()
links = []
for attrs, body in re.findall(r'<c ([^>]*)>(.*?)</c>', sheet, re.S):
    kind = (re.search(r't="(\w+)"', attrs) or [None, ""])[1]
    v = re.search(r"<v>(.*?)</v>", body) or re.search(r"<t[^>]*>(.*?)</t>", body)
    if not v: continue
    text = shared[int(v.group(1))] if kind == "s" else v.group(1)
    m = re.search(r"/s/(g\d+)-(\d)", text)
    if m: links.append((m.group(1), int(m.group(2))))
print("gap (s) | links captured | in order")
for gap in gaps:
    tag = "g" + gap.replace(".", "")
    got = [k for t, k in links if t == tag]
    print(f"{gap} | {len(set(got))} of 10 | {'yes' if got == sorted(got) else 'no'}")
PY
