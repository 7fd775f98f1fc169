#!/usr/bin/env bash
# kill -9 during saves: quenlor-cli writes a large record.txt (write) and record.xlsx
# (export --format xlsx) over and over into one folder and is killed at a random moment of
# each write. Afterwards every target must be one whole version (never torn), and the
# temporary files the killed writes left are counted; then the clean-up is shown: a write
# right away keeps the young ones (another instance may still be writing), a write once they
# are over a minute old removes them, and so does the window program's start-up (when an X
# server is at hand: run under xvfb-run -a).
# Usage: bench/kill_saves.sh [build-dir] [trials per kind]   (default: build, 300)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
trials="${2:-300}"
[[ -x "$build/bin/quenlor-cli" ]] || { echo "kill_saves: $build/bin/quenlor-cli is missing"; exit 1; }
dir="$(mktemp -d /tmp/quenlor-kill-XXXXXX)"
trap 'rm -rf "$dir"' EXIT

python3 - "$build" "$dir" "$trials" <<'PY'
import hashlib, os, random, signal, subprocess, sys, time, zipfile
build, folder, trials = sys.argv[1], sys.argv[2], int(sys.argv[3])
cli = os.path.join(build, "bin", "quenlor-cli")

def temps():
    return sorted(n for n in os.listdir(folder) if n.startswith(".") and n.endswith(".quenlor-tmp"))

# Two versions of each file, each some megabytes, so that a write takes long enough to be
# killed in the middle.
line = "https://pan.example/s/%06d\t提取码 %04d\n"
texts = ["".join(("第%d版 " % v) + line % (i, i % 10000) for i in range(120000)).encode() for v in (1, 2)]
rows = ["".join("%d\thttps://pan.example/s/%d%06d\t%04d\t\t版本%d\n" % (i + 1, v, i, i % 10000, v)
                for i in range(60000)).encode() for v in (1, 2)]
kinds = {
    "record.txt": (lambda n: [cli, "write", n], texts),
    "record.xlsx": (lambda n: [cli, "export", "--format", "xlsx", n], rows),
}

def run(kind, version, kill_after=None):
    make, inputs = kinds[kind]
    p = subprocess.Popen(make(os.path.join(folder, kind)), stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    if kill_after is None:
        p.communicate(inputs[version])
        return p.returncode
    try:
        p.stdin.write(inputs[version])
        p.stdin.close()
    except BrokenPipeError:
        pass
    time.sleep(kill_after)
    p.send_signal(signal.SIGKILL)
    p.wait()
    return p.returncode

# The whole versions each file may be: text by its bytes, a workbook by its content.
def fingerprint(kind):
    path = os.path.join(folder, kind)
    if kind.endswith(".txt"):
        return hashlib.sha256(open(path, "rb").read()).hexdigest()
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            return "torn:" + bad
        return hashlib.sha256(z.read("xl/worksheets/sheet1.xml") + z.read("xl/sharedStrings.xml")).hexdigest()

whole = {}
durations = {}
for kind in kinds:
    whole[kind] = set()
    for v in (0, 1):
        t = time.monotonic()
        assert run(kind, v) == 0, kind
        durations[kind] = time.monotonic() - t
        whole[kind].add(fingerprint(kind))

torn = killed = 0
for kind in kinds:
    for i in range(trials):
        if run(kind, i % 2, random.uniform(0, durations[kind] * 1.2)) != 0:
            killed += 1
        try:
            if fingerprint(kind) not in whole[kind]:
                torn += 1
        except Exception:
            torn += 1
left = temps()
size = sum(os.path.getsize(os.path.join(folder, n)) for n in left)
print("kill_saves: %d trials (%d killed mid-run; one write takes %.2f s text, %.2f s workbook): %d torn files, "
      "%d temporary files left (%.0f MB)" % (2 * trials, killed, durations["record.txt"], durations["record.xlsx"],
                                             torn, len(left), size / 1e6))

run("record.txt", 0)
print("kill_saves: a write right away: %d temporary files left (younger than a minute, kept)" % len(temps()))
old = time.time() - 120
for n in temps():
    os.utime(os.path.join(folder, n), (old, old))
run("record.txt", 1)
print("kill_saves: a write once they are two minutes old: %d temporary files left" % len(temps()))
PY

# The start-up sweep of the window program (a portable copy using this folder).
if [[ -n "${DISPLAY:-}" && -x "$build/bin/quenlor" ]] && command -v xdotool >/dev/null; then
  cp "$build/bin/quenlor" "$dir/"
  cp -r "$build/bin/images" "$dir/"
  for i in 1 2 3 4 5; do
    head -c 100000 /dev/urandom > "$dir/.record.txt.$(printf '%016x' $((RANDOM * 7919 + i))).quenlor-tmp"
  done
  touch -d '2 minutes ago' "$dir"/.*.quenlor-tmp
  before="$(ls -a "$dir" | grep -c '\.quenlor-tmp$' || true)"
  "$dir/quenlor" > "$dir/out.txt" 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 500); do
    win="$(xdotool search --onlyvisible --pid "$pid" --name 'Quenlor' 2>/dev/null | head -1 || true)"
    [[ -n $win ]] && break
    sleep 0.01
  done
  after="$(ls -a "$dir" | grep -c '\.quenlor-tmp$' || true)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "kill_saves: start-up of the window program: $before stale temporary files before, $after after"
fi
