#!/usr/bin/env bash
# Start-up and close times of the real program with a given system.db, as a user meets
# them: from the start of the process to its window on screen, and from the close request
# (the window manager's WM_DELETE_WINDOW) to the end of the process.
# Usage (under an X server, e.g. xvfb-run -a): bench/lifecycle.sh BUILD-DIR [SCENARIO...]
# Scenarios: fresh, locked (another program holds an exclusive lock), history20mb (a 20 MB
# find-history entry), rulename1mb (a rule named with 1 MB), manyrows (200,000 junk setup
# rows and 5,000 rules), histories (both histories full, 90 keys written at close), listening (listening starts with the program). Each is run three
# times.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
shift
scenarios=("$@")
[[ ${#scenarios[@]} -gt 0 ]] || scenarios=(fresh histories listening locked history20mb rulename1mb manyrows)
py=/usr/bin/python3
[[ -x $py ]] || py=python3

now() { date +%s.%N; }

make_db() { # folder scenario
  "$py" - "$1/system.db" "$2" <<'PY'
import sqlite3, sys
path, scenario = sys.argv[1], sys.argv[2]
db = sqlite3.connect(path)
db.execute("CREATE TABLE IF NOT EXISTS setup (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, value TEXT)")
db.execute("CREATE TABLE IF NOT EXISTS screen (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
           "expression TEXT, extraction TEXT, password TEXT, excLocat INTEGER, pwLocat INTEGER, "
           "domain TEXT, remarks INTEGER, sort INTEGER, note TEXT)")
rule = "INSERT INTO screen (name, expression, extraction, password, excLocat, pwLocat, domain, remarks, sort, note) VALUES (?, 'https://pan.example/*', '提取码', '', 0, 0, '', 0, ?, '')"
db.execute(rule, ("示例规则", 1))
if scenario == "history20mb":
    db.execute("INSERT INTO setup (name, value) VALUES ('Find1', ?)", ("查" * (20 * 1024 * 1024 // 3),))
elif scenario == "rulename1mb":
    db.execute(rule, ("名" * (1024 * 1024 // 3), 0))
elif scenario == "histories":
    for n in range(1, 16):
        for k, v in (("Find", "查找%d" % n), ("Replace", "替换%d" % n), ("Regular", "0"), ("Case", "1"),
                     ("FilterCode", "广告%d" % n), ("FilterModel", "1")):
            db.execute("INSERT INTO setup (name, value) VALUES (?, ?)", (k + str(n), v))
elif scenario == "listening":
    db.execute("INSERT INTO setup (name, value) VALUES ('AutoStart', '1')")
elif scenario == "manyrows":
    db.executemany("INSERT INTO setup (name, value) VALUES (?, ?)", (("junk%d" % i, "x" * 40) for i in range(200000)))
    db.executemany(rule, (("规则%d" % i, i + 2) for i in range(5000)))
db.commit()
db.close()
PY
}

run_once() { # scenario
  local dir
  dir="$(mktemp -d /tmp/quenlor-lifecycle-XXXXXX)"
  cp "$build/bin/quenlor" "$dir/"
  cp -r "$build/bin/images" "$dir/"
  make_db "$dir" "$1"
  local locker=""
  if [[ $1 == locked ]]; then
    "$py" -c "import sqlite3,time; d=sqlite3.connect('$dir/system.db', isolation_level=None); d.execute('BEGIN EXCLUSIVE'); print('locked', flush=True); time.sleep(60)" > "$dir/locker.out" &
    locker=$!
    for _ in $(seq 100); do grep -q locked "$dir/locker.out" 2>/dev/null && break; sleep 0.05; done
  fi
  local t0 t1 win sent end
  t0="$(now)"
  "$dir/quenlor" > "$dir/out.txt" 2>&1 &
  local pid=$!
  win=""
  for _ in $(seq 2000); do # 20 s at most
    win="$(xdotool search --onlyvisible --pid "$pid" --name 'Quenlor' 2>/dev/null | head -1 || true)"
    [[ -n $win ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  t1="$(now)"
  if [[ -z $win ]]; then
    echo "$1: no window (the program's output follows)"
    cat "$dir/out.txt"
    kill "$pid" 2>/dev/null || true
    [[ -z $locker ]] || kill "$locker" 2>/dev/null || true
    rm -rf "$dir"
    return
  fi
  sleep 1.5 # settle: the event loop runs, any late freeze shows in the close figure
  sent="$("$build/bench/xclose" "$win")"
  wait "$pid" || true
  end="$(now)"
  [[ -z $locker ]] || kill "$locker" 2>/dev/null || true
  awk -v s="$1" -v a="$t0" -v b="$t1" -v c="$sent" -v d="$end" 'BEGIN { printf "%-12s start-up %6.3f s   close %6.3f s\n", s, b - a, d - c }'
  rm -rf "$dir"
}

for s in "${scenarios[@]}"; do
  for _ in 1 2 3; do run_once "$s"; done
done
