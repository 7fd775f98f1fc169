#!/usr/bin/env bash
# Makes the release packages into build/packages/ (installing what is missing):
#   quenlor_<version>_<arch>.deb          the installed program (apt-get install ./quenlor_*.deb)
#   Quenlor-<version>-linux-<cpu>.tar.gz  the portable program folder, to unpack anywhere
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
out="$PWD/build/packages"

# Linux packages, from the same build folder as ./run.sh.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOR_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
rm -rf "$out"
(cd build && cpack -G DEB && cpack -G TGZ)
rm -rf "$out/_CPack_Packages"

# Windows portable archive Quenlor-<version>-win64.zip, cross-built with mingw-w64 in
# build/win64 (the folder of scripts/wine-tests.sh) against the Windows dependency cache.
if windeps="$(scripts/windows-deps.sh --print 2>/dev/null)"; then
  cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENLOR_WIN_DEPS="$windeps" >/dev/null
  cmake --build build/win64 -j"$(nproc)"
  rm -rf build/win64/packages
  (cd build/win64 && cpack -G ZIP >/dev/null)
  mv build/win64/packages/*.zip "$out/"
else
  echo "No Windows dependency cache: the Windows .zip is not made (scripts/windows-deps.sh builds the cache)"
fi

echo "Packages in build/packages:"
ls -l "$out"
