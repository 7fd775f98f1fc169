#!/usr/bin/env bash
# The licence check: every file the project wrote carries its SPDX line
# ("SPDX-License-Identifier: GPL-3.0-or-later" as a comment, or in FILE.license beside a
# file that cannot hold one), and every file is of a kind tools/add-spdx.sh knows (the
# project's own, third-party, a licence text). Lists what is missing and exits 1 then;
# `tools/add-spdx.sh` adds the lines.
# Not yet run by .ci/run or ./test.sh: it is switched on once the lines have been added to
# the whole tree (add "step scripts/spdx-check.sh" to .ci/run beside format-check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
exec tools/add-spdx.sh --check
