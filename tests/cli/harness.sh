# The harness of the command line scripts, sourced by each: the program under test
# ($cli), a temporary folder ($tmp, its name with Chinese and a blank; removed at exit
# after the script's own on_exit, if it defines one), TAB ($T), hex (standard input as
# hex bytes), check NAME EXPECTED ACTUAL, and finish (prints the tally; its status is the
# script's).
# Cases where a command is the core function live in the library's case tables and run
# through the command line in test_cli_tables; the scripts hold the rest: options, exit
# codes, files, streams, the clipboard.
set -u
cli="$QUENLOR_CLI"
T=$'\t'
fail=0
pass=0
# Every file the commands are given lies in a folder whose name holds Chinese and a blank,
# and most have such names themselves (quenlor-cli.exe takes its file names as UTF-16).
# File names are UTF-8 on this side (Wine converts them by the locale).
export LC_ALL=C.UTF-8
tmp_base="$(mktemp -d)"
tmp="$tmp_base/临时 文件夹"
mkdir "$tmp"
harness_exit() {
  if [[ "$(type -t on_exit)" == function ]]; then on_exit; fi
  rm -rf "$tmp_base"
}
trap harness_exit EXIT

check() { # name expected actual
  if [[ "$2" == "$3" ]]; then
    pass=$((pass + 1))
  else
    fail=$((fail + 1))
    echo "FAIL $1: expected [$2] got [$3]"
  fi
}
hex() { od -An -tx1 | tr -d ' \n'; }
finish() {
  echo "$pass passed, $fail failed"
  [[ $fail -eq 0 ]]
}
