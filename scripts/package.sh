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

# Windows portable archive: made here as well, into the same folder, once the Windows
# build exists.

echo "Packages in build/packages:"
ls -l "$out"
