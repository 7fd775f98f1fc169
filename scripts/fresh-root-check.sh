#!/usr/bin/env bash
# Runs the README's two commands as a new user would, on a minimal Debian 12 root:
# `./run.sh` under xvfb-run (the main window must map; it is then closed through the
# window manager and the program must end with 0) and `./test.sh`, both as root in a
# fresh clone of this checkout's HEAD. Prints the tail of each and exits non-zero when
# either fails.
#
# Usage (as root): scripts/fresh-root-check.sh [--new] [--only-run]
#   --new       make the minimal root again instead of reusing the one made before
#   --only-run  skip the test command
# The pristine root (debootstrap --variant=minbase bookworm) is kept in
# $QUENLOR_FRESH_ROOT/base (default /var/tmp/quenlor-fresh-root) and reused; every run
# works in a new copy of it, $QUENLOR_FRESH_ROOT/work, left in place for a look afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout="$PWD"

remake=0 only_run=0
for arg in "$@"; do
  case "$arg" in
    --new) remake=1 ;;
    --only-run) only_run=1 ;;
    *) echo "Usage: scripts/fresh-root-check.sh [--new] [--only-run]" >&2; exit 2 ;;
  esac
done
if [[ $(id -u) -ne 0 ]]; then
  echo "fresh-root-check: needs root (debootstrap, chroot and mounts)" >&2
  exit 2
fi
if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
  echo "fresh-root-check: note: uncommitted changes are not checked (the root gets a clone of HEAD)"
fi

scripts/deps.sh fresh-root

top="${QUENLOR_FRESH_ROOT:-/var/tmp/quenlor-fresh-root}"
base="$top/base"
work="$top/work"
logs="$top/logs"
mkdir -p "$top" "$logs"

# Processes still running inside the work root (a wineserver, a stray X server), by id.
root_pids() {
  local p
  for p in /proc/[0-9]*; do
    [[ "$(readlink "$p/root" 2>/dev/null)" == "$work" ]] && echo "${p#/proc/}"
  done
  return 0
}
unmount_work() {
  local pids
  pids="$(root_pids)"
  if [[ -n "$pids" ]]; then
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
    sleep 1
    pids="$(root_pids)"
    # shellcheck disable=SC2086
    [[ -z "$pids" ]] || kill -9 $pids 2>/dev/null || true
  fi
  local m
  for m in dev sys proc; do
    if mountpoint -q "$work/$m"; then umount -R "$work/$m" 2>/dev/null || umount -R -l "$work/$m"; fi
  done
}
trap unmount_work EXIT

if [[ $remake -eq 1 || ! -f "$base/.complete" ]]; then
  rm -rf "$base"
  echo "== Making a minimal Debian 12 root in $base"
  debootstrap --variant=minbase bookworm "$base" >"$logs/debootstrap.log" 2>&1 ||
    { tail -n 20 "$logs/debootstrap.log"; echo "fresh-root-check: debootstrap failed"; exit 1; }
  # The root reads the same Debian archives as this machine (updates and security
  # included), as a newly installed system would.
  shopt -s nullglob
  sources=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    grep -qs bookworm "$f" && sources+=("$f")
  done
  if [[ ${#sources[@]} -gt 0 ]]; then
    rm -f "$base/etc/apt/sources.list"
    for f in "${sources[@]}"; do cp "$f" "$base$f"; done
  fi
  for f in /etc/apt/apt.conf.d/*; do
    grep -qs -i proxy "$f" && cp "$f" "$base$f"
  done
  shopt -u nullglob
  touch "$base/.complete"
fi

echo "== Copying the root to $work and cloning the checkout into /root/quenlor"
unmount_work
rm -rf "$work"
cp -a "$base" "$work"
rm -f "$work/.complete"
git clone --quiet --no-hardlinks "$checkout" "$work/root/quenlor"
git -C "$work/root/quenlor" checkout --quiet --detach "$(git rev-parse HEAD)"
cp /etc/resolv.conf "$work/etc/resolv.conf" 2>/dev/null || true
mount -t proc proc "$work/proc"
mount --rbind /sys "$work/sys" && mount --make-rslave "$work/sys"
mount --rbind /dev "$work/dev" && mount --make-rslave "$work/dev"

# in_root LOG COMMAND: runs COMMAND with bash in the clone, as root, with a clean environment.
in_root() {
  local log="$1"
  shift
  chroot "$work" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/quenlor && $1" >"$log" 2>&1
}
show_tail() { # title log status
  echo "---- $1 (last lines of $2)"
  tail -n 25 "$2"
  if [[ "$3" -eq 0 ]]; then echo "---- $1: passed"; else echo "---- $1: FAILED (exit $3)"; fi
}

status=0
SECONDS=0

# 1. The run command installs the run packages and builds; without a display it stops
#    there, as the README says. It runs first, on the bare root, so that no package of
#    another set can hide one the run set lacks.
echo "== ./run.sh without a display (installs the run set and builds)"
run_rc=0
in_root "$logs/run-build.log" './run.sh' || run_rc=$?
run_built=1
if ! grep -q "There is no display" "$logs/run-build.log"; then
  show_tail "./run.sh without a display" "$logs/run-build.log" "$run_rc"
  status=1 run_built=0
fi
echo "   ($SECONDS s)"

# 2. The test command, before the window tools below are added.
if [[ $only_run -eq 0 ]]; then
  echo "== ./test.sh"
  test_rc=0
  in_root "$logs/test.log" './test.sh' || test_rc=$?
  show_tail "./test.sh" "$logs/test.log" "$test_rc"
  [[ $test_rc -eq 0 ]] || status=1
  echo "   ($SECONDS s)"
fi

# 3. The run command under xvfb-run with a window manager: the main window must map; it
#    is closed with Alt+F4 and the program must then end with 0.
if [[ $run_built -eq 1 ]]; then
  echo "== ./run.sh under xvfb-run (the window must map and close)"
  window_check='
    scripts/deps.sh window-check >/tmp/window-check-deps.log 2>&1 || { tail /tmp/window-check-deps.log; exit 3; }
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "
      openbox >/tmp/openbox.log 2>&1 &
      ./run.sh & pid=\$!
      wid=
      for i in \$(seq 1 1200); do
        wid=\$(xdotool search --onlyvisible --name Quenlor 2>/dev/null | head -n 1)
        [[ -n \$wid ]] && break
        kill -0 \$pid 2>/dev/null || { echo \"the program ended before its window mapped\"; wait \$pid; exit 4; }
        sleep 0.5
      done
      [[ -n \$wid ]] || { echo \"no window mapped\"; kill \$pid; exit 5; }
      echo \"window \$wid mapped: \$(xdotool getwindowname \$wid)\"
      sleep 2
      xdotool windowactivate --sync \$wid key --clearmodifiers alt+F4
      for i in \$(seq 1 60); do kill -0 \$pid 2>/dev/null || break; sleep 0.5; done
      if kill -0 \$pid 2>/dev/null; then echo \"the program did not end after its window was closed\"; kill \$pid; exit 6; fi
      wait \$pid; rc=\$?
      echo \"the program ended with \$rc after its window was closed\"
      exit \$rc
    "'
  run_rc=0
  in_root "$logs/run.log" "$window_check" || run_rc=$?
  show_tail "./run.sh under xvfb-run" "$logs/run.log" "$run_rc"
  [[ $run_rc -eq 0 ]] || status=1
  echo "   ($SECONDS s)"
fi

if [[ $status -eq 0 ]]; then echo "fresh-root-check: passed"; else echo "fresh-root-check: FAILED (logs in $logs)"; fi
exit $status
