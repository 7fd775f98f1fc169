#!/usr/bin/env bash
# The C++ sources are written in the style .clang-format describes: lists every tracked
# file that clang-format would change and exits non-zero when there is one.
# Usage: scripts/format-check.sh   (clang-format -i FILE mends a listed file)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
fmt="${CLANG_FORMAT:-clang-format-14}"
bad=0
while IFS= read -r f; do
  if ! "$fmt" --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "format-check: $f is not in the project's style (run: $fmt -i $f)"
    bad=1
  fi
done < <(git ls-files '*.cpp' '*.h')
[[ $bad -eq 0 ]] && echo "format-check: every C++ file is in the project's style"
exit $bad
