#!/usr/bin/env bash
# No library writes to standard output or standard error itself: their diagnostics go
# through the sink of base/diagnostics.h (in quenlor-cli standard output carries the
# records, and a line written past the sink lands among them). quenlor-cli's own code
# (src/cli) and the sink itself write to the streams.
set -u
src="$(cd "$(dirname "$0")/../../src" && pwd)"
found=$(grep -rnE '\bstd::(cout|cerr|clog|wcout|wcerr)\b|\b(std::)?(printf|puts|putchar|wprintf)\(|\bstd(out|err)\b|\bq(Debug|Info|Warning|Critical)\(' \
  --include='*.cpp' --include='*.h' --include='*.inc' "$src" |
  grep -v -e "^$src/cli/" -e "^$src/base/diagnostics.cpp:" -e "^$src/shell/app.cpp:" |
  grep -vE '^[^:]+:[0-9]+:\s*//')
if [[ -n "$found" ]]; then
  echo "library code writes to a standard stream instead of quenlor::diagnostics:"
  echo "$found"
  exit 1
fi
echo "no library writes to a standard stream"
