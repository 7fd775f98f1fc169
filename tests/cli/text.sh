#!/usr/bin/env bash
# quenlor-cli numeral and text: arguments, files and exit codes (the numerals, cleanings,
# interceptions and numbers are the library's case tables, run in test_cli_tables).
source "$(dirname "$0")/harness.sh"

"$cli" numeral -- -5 2>/dev/null; check numeral-sign-exit 2 $?
"$cli" numeral 2>/dev/null; check numeral-missing-exit 2 $?
"$cli" numeral --help >/dev/null; check numeral-help-exit 0 $?

printf '<div>文件</div>' > "$tmp/输入 网页.html"
check text-file "$(printf '文件\n' | hex)" "$("$cli" text "$tmp/输入 网页.html" | hex)"
"$cli" text "$tmp/没有 网页.html" 2>/dev/null; check text-missing-file-exit 1 $?
printf 'x' | "$cli" text --mode 11 2>/dev/null; check text-bad-mode-exit 2 $?
printf 'x' | "$cli" text --start -1 2>/dev/null; check text-bad-start-exit 2 $?
printf 'x' | "$cli" text --len1 0 2>/dev/null; check text-bad-length-exit 2 $?
printf 'x' | "$cli" text --bogus 2>/dev/null; check text-unknown-option-exit 2 $?

finish
