#!/usr/bin/env bash
# Makes the release packages into build/packages/ (installing what is missing):
#   quenlor_<version>_<arch>.deb              the installed program (apt-get install ./quenlor_*.deb)
#   Quenlor-<version>-linux-<cpu>.tar.gz      the portable program folder, to unpack anywhere
#   Quenlor-<version>-win64.zip               the portable Windows program folder   } with the Windows
#   Quenlor-<version>-win64-setup.exe         its installer (NSIS)                   } dependency cache
# The builds leave the tests out (QUENLOR_TESTS=OFF); QUENLOR_JOBS sets the parallel jobs
# (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
out="$PWD/build/packages"
jobs="${QUENLOR_JOBS:-$(nproc)}"

# Linux packages, from the same build folder as ./run.sh.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOR_TESTS=OFF >/dev/null
cmake --build build -j"$jobs"
rm -rf "$out"
(cd build && cpack -G DEB && cpack -G TGZ)
rm -rf "$out/_CPack_Packages"

# Windows portable archive Quenlor-<version>-win64.zip, cross-built with mingw-w64 in
# build/win64 (the folder of scripts/wine-tests.sh) against the Windows dependency cache,
# and the installer made from the same program folder.
if windeps="$(scripts/windows-deps.sh --print 2>/dev/null)"; then
  cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOR_TESTS=OFF -DQUENLOR_WIN_DEPS="$windeps" >/dev/null
  cmake --build build/win64 -j"$jobs"
  rm -rf build/win64/packages
  (cd build/win64 && cpack -G ZIP >/dev/null)
  zip="$(ls build/win64/packages/Quenlor-*-win64.zip)"
  mv "$zip" "$out/"
  scripts/make-installer.sh "$out/$(basename "$zip")" "$out"
else
  echo "No Windows dependency cache: the Windows .zip and installer are not made (scripts/windows-deps.sh builds the cache)"
fi

echo "Packages in build/packages:"
ls -l "$out"
