#!/usr/bin/env bash
# quenlor-cli markup: how runs are printed (escapes, JSON), standard input and exit codes
# (the runs themselves are the library's case table, run in test_cli_tables).
source "$(dirname "$0")/harness.sh"

check tab-escaped "Empha2${T}a\\tb\\\\c" "$("$cli" markup $'@2a\tb\\c@2')"
check stdin "Empha1${T}x" "$(printf '@1x@1' | "$cli" markup -)"
check json '[{"style":"Empha1","text":"x"}]' "$("$cli" markup --json '@1x@1' | tr -d ' \n')"
"$cli" markup 2>/dev/null; check usage-exit 2 $?
"$cli" markup a b 2>/dev/null; check two-messages-exit 2 $?
"$cli" markup --help >/dev/null; check help-exit 0 $?

finish
