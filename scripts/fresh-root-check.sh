#!/usr/bin/env bash
# Runs the README's commands as a new user would, on a minimal Debian 12 root, as root in
# a fresh clone of this checkout's HEAD:
#   1. `./run.sh` without a display: installs the run packages and builds;
#   2. `./test.sh`;
#   3. `./run.sh` under xvfb-run: the main window must map; it is closed through the window
#      manager and the program must end with 0;
#   4. `scripts/package.sh`; lintian on the .deb must report no error and no warning, and
#      `appstreamcli validate --no-net` must pass on its AppStream metadata; then
#      scripts/new-user-check.sh on a second fresh root: the .deb installs with its
#      dependencies, its desktop entry and metadata validate, the program starts from the
#      entry's command as a normal user, keeps its data in ~/.local/share/quenlor and
#      nothing under /usr, captures a share text with the preset rules, and the .tar.gz
#      runs portable.
# Prints the tail of each and exits non-zero when one fails.
#
# Usage (as root): scripts/fresh-root-check.sh [--new] [--only-run] [--no-package]
#   --new         make the minimal root again instead of reusing the one made before
#   --only-run    stages 1 and 3 only
#   --no-package  skip stage 4
# The pristine root (debootstrap --variant=minbase bookworm) is kept in
# $QUENLOR_FRESH_ROOT/base (default /var/tmp/quenlor-fresh-root) and reused; every run
# works in new copies of it (.../work, .../user), left in place for a look afterwards.
# The virtual displays inside run without network (a network namespace of their own), so
# they never meet an X server of the machine. Runs on the same folder take turns (a lock
# in it); QUENLOR_FRESH_ROOT=<folder> lets a second one run beside.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout="$PWD"

remake=0 only_run=0 package=1
for arg in "$@"; do
  case "$arg" in
    --new) remake=1 ;;
    --only-run) only_run=1 package=0 ;;
    --no-package) package=0 ;;
    *) echo "Usage: scripts/fresh-root-check.sh [--new] [--only-run] [--no-package]" >&2; exit 2 ;;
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
user="$top/user"
logs="$top/logs"
mkdir -p "$top" "$logs"
# One run at a time per folder: a second run would kill the first one's processes and
# remove its root while it works. It waits for the first to end.
exec 9>"$top/.lock"
if ! flock -n 9; then
  echo "fresh-root-check: another run uses $top; waiting for it to end (QUENLOR_FRESH_ROOT picks another folder)"
  flock 9
fi

# Processes still running inside a root (a wineserver, a stray X server), by id.
root_pids() { # root
  local p
  for p in /proc/[0-9]*; do
    [[ "$(readlink "$p/root" 2>/dev/null)" == "$1" ]] && echo "${p#/proc/}"
  done
  return 0
}
unmount_root() { # root
  local pids m
  pids="$(root_pids "$1")"
  if [[ -n "$pids" ]]; then
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null || true
    sleep 1
    pids="$(root_pids "$1")"
    # shellcheck disable=SC2086
    [[ -z "$pids" ]] || kill -9 $pids 2>/dev/null || true
  fi
  for m in dev sys proc; do
    if mountpoint -q "$1/$m"; then umount -R "$1/$m" 2>/dev/null || umount -R -l "$1/$m"; fi
  done
}
fresh_copy() { # root: a new copy of the pristine root, mounted for use
  unmount_root "$1"
  rm -rf "$1"
  cp -a "$base" "$1"
  rm -f "$1/.complete"
  cp /etc/resolv.conf "$1/etc/resolv.conf" 2>/dev/null || true
  mount -t proc proc "$1/proc"
  mount --rbind /sys "$1/sys" && mount --make-rslave "$1/sys"
  mount --rbind /dev "$1/dev" && mount --make-rslave "$1/dev"
}
trap 'unmount_root "$work"; unmount_root "$user"' EXIT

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
fresh_copy "$work"
git clone --quiet --no-hardlinks "$checkout" "$work/root/quenlor"
git -C "$work/root/quenlor" checkout --quiet --detach "$(git rev-parse HEAD)"

# in_root ROOT LOG COMMAND: runs COMMAND with bash in /root/quenlor of ROOT, as root, with a
# clean environment.
in_root() {
  local root="$1" log="$2"
  shift 2
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "mkdir -p /root/quenlor && cd /root/quenlor && $1" >"$log" 2>&1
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
echo "== 1. ./run.sh without a display (installs the run set and builds)"
rc=0
in_root "$work" "$logs/run-build.log" './run.sh' || rc=$?
run_built=1
if ! grep -q "There is no display" "$logs/run-build.log"; then
  show_tail "./run.sh without a display" "$logs/run-build.log" "$rc"
  status=1 run_built=0
fi
echo "   ($SECONDS s)"

# 2. The test command (its packages first, while there is network), before the window
#    tools below are added.
if [[ $only_run -eq 0 ]]; then
  echo "== 2. ./test.sh"
  rc=0
  in_root "$work" "$logs/test-deps.log" 'scripts/deps.sh test' || rc=$?
  if [[ $rc -eq 0 ]]; then
    unshare --net chroot "$work" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/bash -c 'cd /root/quenlor && ./test.sh' >"$logs/test.log" 2>&1 || rc=$?
  else
    cp "$logs/test-deps.log" "$logs/test.log"
  fi
  show_tail "./test.sh" "$logs/test.log" "$rc"
  [[ $rc -eq 0 ]] || status=1
  echo "   ($SECONDS s)"
fi

# 3. The run command under xvfb-run with a window manager: the main window must map; it
#    is closed with Alt+F4 and the program must then end with 0.
if [[ $run_built -eq 1 ]]; then
  echo "== 3. ./run.sh under xvfb-run (the window must map and close)"
  window_check='
    xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "
      # The window manager first, and running (on a busy machine it once found no display
      # and the window could not be closed): started again if it ended, up to three times.
      for try in 1 2 3; do
        openbox >/tmp/openbox.log 2>&1 & wm=\$!
        for i in \$(seq 1 40); do
          xdotool get_desktop >/dev/null 2>&1 && break 2
          kill -0 \$wm 2>/dev/null || break
          sleep 0.5
        done
      done
      xdotool get_desktop >/dev/null 2>&1 || { echo \"openbox did not start: \$(cat /tmp/openbox.log)\"; exit 7; }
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
  rc=0
  in_root "$work" "$logs/window-deps.log" 'scripts/deps.sh window-check' || rc=$?
  if [[ $rc -eq 0 ]]; then
    unshare --net chroot "$work" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      /bin/bash -c "cd /root/quenlor && $window_check" >"$logs/run.log" 2>&1 || rc=$?
  else
    cp "$logs/window-deps.log" "$logs/run.log"
  fi
  show_tail "./run.sh under xvfb-run" "$logs/run.log" "$rc"
  [[ $rc -eq 0 ]] || status=1
  echo "   ($SECONDS s)"
fi

# 4. The packages, made in the first root, installed on a second one.
if [[ $package -eq 1 && $run_built -eq 1 ]]; then
  echo "== 4. scripts/package.sh, then the packages on a fresh root"
  rc=0
  in_root "$work" "$logs/package.log" 'scripts/package.sh' || rc=$?
  show_tail "scripts/package.sh" "$logs/package.log" "$rc"
  if [[ $rc -eq 0 ]]; then
    # Debian's own check of the package (pedantic and experimental tags listed, only errors
    # and warnings fail) and the AppStream metadata as the package installs it.
    in_root "$work" "$logs/lintian.log" '
      deb="$(ls build/packages/quenlor_*.deb)"
      lintian --display-info --display-experimental --pedantic --fail-on error,warning "$deb" 2>&1 | grep -v "^running with root"
      status=${PIPESTATUS[0]}
      rm -rf /tmp/quenlor-deb && dpkg-deb -x "$deb" /tmp/quenlor-deb &&
        appstreamcli validate --no-net /tmp/quenlor-deb/usr/share/metainfo/org.quenlor.Quenlor.metainfo.xml || status=1
      exit $status' || rc=$?
    show_tail "lintian and appstreamcli validate" "$logs/lintian.log" "$rc"
  fi
  if [[ $rc -eq 0 ]]; then
    fresh_copy "$user"
    mkdir -p "$user/root/packages"
    cp "$work"/root/quenlor/build/packages/* "$user/root/packages/"
    cp "$work/root/quenlor/scripts/new-user-check.sh" "$user/root/"
    in_root "$user" "$logs/new-user.log" 'bash /root/new-user-check.sh install /root/packages' || rc=$?
    if [[ $rc -eq 0 ]]; then
      unshare --net chroot "$user" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash /root/new-user-check.sh run /root/packages >>"$logs/new-user.log" 2>&1 || rc=$?
    fi
    show_tail "the packages as a new user meets them" "$logs/new-user.log" "$rc"
  fi
  [[ $rc -eq 0 ]] || status=1
  echo "   ($SECONDS s)"
fi

if [[ $status -eq 0 ]]; then echo "fresh-root-check: passed"; else echo "fresh-root-check: FAILED (logs in $logs)"; fi
exit $status
