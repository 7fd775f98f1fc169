#!/usr/bin/env bash
# Cross-compiles the Windows clipboard backend and its tests with mingw-w64 and runs
# them under Wine, without a display (Wine keeps the clipboard in its wineserver).
# Usage: scripts/wine-tests.sh [build-dir]   (default: build; output in BUILD/wine)
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/${1:-build}/wine"
mkdir -p "$out/obj"

cxx=x86_64-w64-mingw32-g++-posix
wine="$(command -v wine64 || true)"
[[ -n "$wine" ]] || wine=/usr/lib/wine/wine64
wineserver="$(command -v wineserver || true)"
[[ -n "$wineserver" ]] || wineserver=/usr/lib/wine/wineserver
for tool in "$cxx" "$wine"; do
  if ! command -v "$tool" >/dev/null 2>&1 && [[ ! -x "$tool" ]]; then
    echo "wine-tests: $tool is missing (scripts/deps.sh test installs it)"; exit 1
  fi
done
gtest=/usr/src/googletest/googletest
flags=(-std=c++20 -O1 -Wall -Wextra -Wno-unused-parameter -DUNICODE -D_UNICODE
  -I"$root/src" -I/usr/include/utf8cpp -I"$gtest/include" -I"$gtest")

# Each object is rebuilt when its source or a header of the module is newer.
newest_header="$(ls -t "$root"/src/clipboard/*.h "$root"/src/base/strings.h | head -1)"
compile() { # source object
  if [[ ! -f "$2" || "$1" -nt "$2" || "$newest_header" -nt "$2" ]]; then
    "$cxx" "${flags[@]}" -c "$1" -o "$2"
  fi
}
objs=()
for s in memorybackend access htmlclipboard listener win32backend factory_win32; do
  compile "$root/src/clipboard/$s.cpp" "$out/obj/$s.o"; objs+=("$out/obj/$s.o")
done
compile "$root/src/base/strings.cpp" "$out/obj/strings.o"; objs+=("$out/obj/strings.o")
compile "$gtest/src/gtest-all.cc" "$out/obj/gtest-all.o"
compile "$gtest/src/gtest_main.cc" "$out/obj/gtest_main.o"

tests=(test_win32 test_access test_listener)
for t in "${tests[@]}"; do
  compile "$root/tests/clipboard/$t.cpp" "$out/obj/$t.o"
  "$cxx" -static -o "$out/$t.exe" "$out/obj/$t.o" "${objs[@]}" "$out/obj/gtest-all.o" "$out/obj/gtest_main.o" \
    -luser32 -lkernel32
done

export WINEPREFIX="$out/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
status=0
for t in "${tests[@]}"; do
  echo "== $t.exe under Wine"
  rc=0
  timeout 300 "$wine" "$out/$t.exe" --gtest_brief=1 >"$out/$t.log" 2>&1 || rc=$?
  tr -d '\r' <"$out/$t.log" | grep -v '^wine: \|^$' || true
  if [[ $rc -ne 0 ]]; then echo "wine-tests: $t failed (exit $rc)"; status=1; fi
done
exit $status
