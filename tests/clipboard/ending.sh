# Sourced by the clipboard test scripts: clean-up that never waits without a bound.
# end_process PID [TENTHS]: asks the process to end (SIGTERM), waits at most TENTHS tenths
# of a second for it (default 50) and then kills it (SIGKILL).
end_process() {
  local pid="$1" tenths="${2:-50}"
  kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}
