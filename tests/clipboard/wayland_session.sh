#!/usr/bin/env bash
# Runs a command under a private headless sway compositor, with WAYLAND_DISPLAY naming it
# (an absolute path), XDG_RUNTIME_DIR its runtime folder and QUENLOR_COMPOSITOR_PID its
# process (a command may end it). sway refuses to run as root:
# as root it runs as the unprivileged user nobody, in a runtime folder of its own.
# Exits 77 (skipped) with one line when the compositor cannot start.
# Usage: wayland_session.sh COMMAND [ARG]...
set -u
source "$(dirname "$0")/helpers.sh"
skip() { echo "SKIPPED: $*"; exit 77; }
command -v sway >/dev/null 2>&1 || skip "no Wayland compositor: sway is not installed (scripts/deps.sh test)"
command -v wl-copy >/dev/null 2>&1 || skip "wl-clipboard is not installed (scripts/deps.sh test)"

dir="$(mktemp -d "${TMPDIR:-/tmp}/quenlor-wayland.XXXXXX")" || skip "cannot make a runtime folder"
chmod 700 "$dir"
: >"$dir/config" # an empty configuration
as=()
if [[ $(id -u) -eq 0 ]]; then
  chown 65534:65534 "$dir" "$dir/config" || skip "cannot hand the runtime folder to user nobody"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
sway_pid=""
cleanup() {
  [[ -n "$sway_pid" ]] && end_process "$sway_pid"
  rm -rf "$dir" "$dir.client"
}
trap cleanup EXIT

env -i PATH="/usr/local/bin:/usr/bin:/bin" HOME="$dir" XDG_RUNTIME_DIR="$dir" \
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${as[@]}" sway -c "$dir/config" >"$dir/sway.log" 2>&1 &
sway_pid=$!

socket=""
for _ in $(seq 100); do
  for s in "$dir"/wayland-*; do
    [[ -S "$s" ]] && socket="$s" && break
  done
  [[ -n "$socket" ]] && break
  kill -0 "$sway_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$socket" ]]; then
  reason="$(grep -m1 -iE 'error|fail|refus' "$dir/sway.log" 2>/dev/null)"
  skip "the headless compositor did not start${reason:+: $reason}"
fi

# The command gets a runtime folder of its own (the compositor's belongs to its user).
client="$dir.client"
mkdir -m 700 "$client" || skip "cannot make a runtime folder"
export WAYLAND_DISPLAY="$socket" XDG_RUNTIME_DIR="$client" QUENLOR_COMPOSITOR_PID="$sway_pid"
"$@"
rc=$?
# Whatever still serves a copy gives way and ends with the compositor.
exit $rc
