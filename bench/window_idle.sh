#!/usr/bin/env bash
# CPU time the real window spends listening while nothing happens: a portable copy of the
# program listening from the start, under its own Xvfb; after it settles, the clock ticks
# (user + system, all threads) it uses in 30 s are counted. Target: 0.
# Usage: bench/window_idle.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
seconds="${2:-30}"
[[ -x "$build/bin/quenlor" ]] || { echo "window_idle: $build/bin/quenlor is missing"; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cp "$build/bin/quenlor" "$dir/"
cp -r "$build/bin/images" "$dir/"
python3 - "$dir/system.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE setup (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, value TEXT)")
db.execute("INSERT INTO setup (name, value) VALUES ('AutoStart', '1')")
db.commit()
PY
cat >"$dir/drive.sh" <<'EOF2'
#!/usr/bin/env bash
set -euo pipefail
dir="$1" seconds="$2"
printf 'something copied before' | xclip -selection clipboard -i
"$dir/quenlor" >"$dir/quenlor.log" 2>&1 &
pid=$!
for _ in $(seq 200); do xdotool search --name '监听中' >/dev/null 2>&1 && break; sleep 0.05; done
sleep 5
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
echo "listening idle for $seconds s: $(( after - before )) clock ticks ($(getconf CLK_TCK) a second), $(ls /proc/$pid/task | wc -l) threads"
for t in /proc/$pid/task/*; do echo "  thread $(cat $t/comm): $(awk "{ print \$14 + \$15 }" $t/stat) ticks in all"; done
kill $pid
EOF2
chmod +x "$dir/drive.sh"
xvfb-run -a -s '-screen 0 1920x1080x24' "$dir/drive.sh" "$dir" "$seconds"
