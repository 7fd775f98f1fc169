#!/usr/bin/env bash
# Runs a command with a pseudo-terminal as its standard input (script), its output going
# to ours as plain text; the exit status is the command's. Under Wine a program has a
# console only when it is started on a terminal.
# Usage: on_terminal.sh COMMAND [ARGS...]
set -u
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
script -qec "$(printf '%q ' "$@") >$(printf '%q' "$out") 2>&1" /dev/null </dev/null >/dev/null
rc=$?
tr -d '\r' <"$out"
exit $rc
