#!/usr/bin/env bash
# Builds Qt 6 and the libraries Quenlor needs for 64-bit Windows (x86_64-w64-mingw32) from
# Debian's source packages, into a cache folder outside the checkout, and prints its prefix.
# The folder's name is keyed by the source versions and the compiler; each library has a
# recipe revision of its own (a stamp in the folder), so a finished cache is reused as it is,
# a half-built one resumes where it stopped, and a changed recipe rebuilds only its library.
#
# Usage: scripts/windows-deps.sh [--print] [-jN]
#   --print  only print the prefix of a finished cache (exit 1 when there is none)
#   -jN      parallel build jobs (default: the number of cores)
# The cache root is $QUENLOR_CACHE, else /var/cache/quenlor when writable, else
# ${XDG_CACHE_HOME:-~/.cache}/quenlor. Build times are kept in PREFIX/times.txt.
set -euo pipefail
{ # read whole before running (bash reads a script as it goes)
cd "$(dirname "$0")/.."
root="$PWD"

triple=x86_64-w64-mingw32
print_only=0
jobs=$(nproc)
for arg in "$@"; do
  case "$arg" in
    --print) print_only=1 ;;
    -j*) jobs="${arg#-j}" ;;
    *) echo "usage: $0 [--print] [-jN]" >&2; exit 2 ;;
  esac
done

if [[ -n "${QUENLOR_CACHE:-}" ]]; then
  cache="$QUENLOR_CACHE"
elif mkdir -p /var/cache/quenlor 2>/dev/null && [[ -w /var/cache/quenlor ]]; then
  cache=/var/cache/quenlor
else
  cache="${XDG_CACHE_HOME:-$HOME/.cache}/quenlor"
fi

# Host packages: the cross compiler, zlib for mingw, the host's Qt (its moc/rcc/uic and
# CMake files are the cross build's host tools, so its version decides Qt's), and the tools
# that unpack and build the sources.
host_packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev qt6-base-dev
  qt6-translations-l10n dpkg-dev cmake ninja-build make tcl pkg-config)
# Debian source package <- the host package whose source version is built.
declare -A source_of=([qt6-base]=qt6-base-dev [pcre2]=libpcre2-dev [sqlite3]=libsqlite3-dev
  [libxml2]=libxml2-dev [uchardet]=libuchardet-dev [libxlsxwriter]=libxlsxwriter-dev)
sources=(pcre2 sqlite3 libxml2 uchardet libxlsxwriter qt6-base)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
version_of() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null; }

missing=()
for p in "${host_packages[@]}" "${source_of[@]}"; do installed "$p" || missing+=("$p"); done
if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $print_only -eq 1 ]]; then echo "windows-deps: missing host packages: ${missing[*]}" >&2; exit 1; fi
  if [[ $(id -u) -ne 0 ]]; then
    echo "windows-deps: missing packages (run as root): apt-get install ${missing[*]}" >&2; exit 1
  fi
  echo "windows-deps: installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null ||
    { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null; }
fi

key="gcc=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
key+=" zlib=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
for s in "${sources[@]}"; do key+=" $s=$(version_of "${source_of[$s]}")"; done
prefix="$cache/win64-$(printf '%s' "$key" | sha256sum | cut -c1-12)"

# Library, recipe revision (bump it when that library's build below changes), function.
steps=(pcre2:2:build_pcre2 sqlite3:1:build_sqlite3 libxml2:2:build_libxml2 uchardet:2:build_uchardet
  libxlsxwriter:3:build_libxlsxwriter qt6-base:2:build_qt translations:1:copy_translations)
complete() {
  local st
  for st in "${steps[@]}"; do
    IFS=: read -r name rev _ <<<"$st"
    [[ -f "$prefix/.done-$name-r$rev" ]] || return 1
  done
}
# A library built from another revision than the host's (its source was not served) is
# said on every use of the cache: the host's revision may carry fixes the build lacks.
say_fallbacks() {
  local s v
  while IFS== read -r s v; do
    [[ -n "${source_of[$s]:-}" && "$v" != "$(version_of "${source_of[$s]}")" ]] || continue
    echo "windows-deps: $s for Windows is $v, not the host's $(version_of "${source_of[$s]}") (its source was not served)" >&2
  done < <(sed -n 's/^built //p' "$prefix/versions.txt" 2>/dev/null)
}
if complete; then say_fallbacks; echo "$prefix"; exit 0; fi
if [[ $print_only -eq 1 ]]; then echo "windows-deps: no finished cache for: $key" >&2; exit 1; fi

mkdir -p "$prefix"
exec 9>"$prefix/.lock"
flock 9
if complete; then say_fallbacks; echo "$prefix"; exit 0; fi # another run finished it
[[ -f "$prefix/versions.txt" ]] || printf '%s\n' "$key" | tr ' ' '\n' >"$prefix/versions.txt"
# The toolchain file is copied into the cache: Qt's generated toolchain file names it.
cp "$root/cmake/mingw-w64.cmake" "$prefix/mingw-w64.cmake"
toolchain="$prefix/mingw-w64.cmake"
work="$prefix/work"
mkdir -p "$work"
logs="$prefix/logs"
mkdir -p "$logs"

# Sources through apt with a private configuration: a deb-src copy of the system's Debian
# entries in a sources file of our own, with private lists, removed afterwards.
fetch_sources() {
  local apt="$work/apt" need=() st name rev
  for st in "${steps[@]}"; do
    IFS=: read -r name rev _ <<<"$st"
    [[ -n "${source_of[$name]:-}" ]] || continue # not built from a source package
    [[ -f "$prefix/.done-$name-r$rev" || -d "$work/src-$name" ]] || need+=("$name")
  done
  [[ ${#need[@]} -gt 0 ]] || return 0
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$apt/dl"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    # Debian's own stanzas only (signed by the archive keyring), with Types: deb-src.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /debian-archive-keyring/ && /(^|\n)Types:[^\n]*deb/ {
           gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
  done >"$apt/parts/quenlor-src.sources"
  if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt/sources.list"
  else
    : >"$apt/sources.list"
  fi
  if [[ ! -s "$apt/parts/quenlor-src.sources" && ! -s "$apt/sources.list" ]]; then
    echo "windows-deps: no Debian entry found in /etc/apt to make a deb-src entry from" >&2; exit 1
  fi
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root"
    -o "Debug::NoLocking=1")
  echo "windows-deps: fetching source packages: ${need[*]}"
  apt-get "${opts[@]}" -q update >"$logs/apt-update.log" 2>&1 ||
    { cat "$logs/apt-update.log" >&2; exit 1; }
  local want v got
  for s in "${need[@]}"; do
    # The host's version first; when the archive no longer serves its files, the newest
    # other Debian revision of the same upstream version.
    want="$(version_of "${source_of[$s]}")"
    got=""
    for v in "$want" $(apt-cache "${opts[@]}" showsrc "$s" 2>/dev/null | sed -n 's/^Version: //p' |
      awk -v u="${want%-*}-" -v w="$want" 'index($0, u) == 1 && $0 != w' | sort -rV); do
      rm -rf "$apt/dl" && mkdir -p "$apt/dl"
      if (cd "$apt/dl" && apt-get "${opts[@]}" -q source "$s=$v") >>"$logs/source-$s.log" 2>&1; then
        got="$v"
        break
      fi
    done
    if [[ -z "$got" ]]; then
      cat "$logs/source-$s.log" >&2
      echo "windows-deps: could not fetch the source of $s $want" >&2
      exit 1
    fi
    [[ "$got" == "$want" ]] || echo "windows-deps: $s $want is not served; building $got"
    sed -i "/^built $s=/d" "$prefix/versions.txt"
    echo "built $s=$got" >>"$prefix/versions.txt"
    local dir
    dir="$(find "$apt/dl" -mindepth 1 -maxdepth 1 -type d | head -1)"
    mv "$dir" "$work/src-$s"
  done
  rm -rf "$apt"
}

# step NAME REV FUNCTION: runs FUNCTION once per revision (a stamp marks it done), logging
# and timing it.
step() {
  local name="$1" rev="$2" fn="$3"
  [[ -f "$prefix/.done-$name-r$rev" ]] && return 0
  echo "windows-deps: building $name (log: $logs/$name.log)"
  local start=$SECONDS t0 t1
  t0="$(cpu_seconds)"
  if ! "$fn" >"$logs/$name.log" 2>&1; then
    tail -40 "$logs/$name.log" >&2
    echo "windows-deps: $name failed (log: $logs/$name.log)" >&2
    exit 1
  fi
  t1="$(cpu_seconds)"
  printf '%-14s wall %5d s   cpu %6d s   (-j%s on %s cores)\n' "$name" $((SECONDS - start)) $((t1 - t0)) \
    "$jobs" "$(nproc)" >>"$prefix/times.txt"
  rm -f "$prefix/.done-$name"-r*
  touch "$prefix/.done-$name-r$rev"
}
# CPU seconds (user + system) of this shell's finished children.
cpu_seconds() {
  local tck user sys
  tck="$(getconf CLK_TCK)"
  read -r user sys < <(awk '{ print $16, $17 }' /proc/$$/stat)
  echo $(((user + sys) / tck))
}

cmake_lib() { # source-dir build-dir cmake-args...
  local src="$1" b="$2"
  shift 2
  rm -rf "$b"
  cmake -G Ninja -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$b" -j"$jobs"
  cmake --install "$b"
  rm -rf "$b"
}

# Static libraries: pkg-config's plain (non --static) flags must carry everything a user
# needs, so private libraries move into Libs.
pc_static() { # pc-file [extra Cflags]
  local pc="$prefix/lib/pkgconfig/$1" priv
  priv="$(sed -n 's/^Libs.private: *//p' "$pc")"
  sed -i '/^Libs.private:/d' "$pc"
  [[ -z "$priv" ]] || sed -i "s|^Libs:\(.*\)|Libs:\1 $priv|" "$pc"
  if [[ -n "${2:-}" ]] && ! grep -q -- "$2" "$pc"; then sed -i "s|^Cflags:\(.*\)|Cflags:\1 $2|" "$pc"; fi
}

build_pcre2() {
  cmake_lib "$work/src-pcre2" "$work/b-pcre2" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_32=ON \
    -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF
  pc_static libpcre2-8.pc -DPCRE2_STATIC
  pc_static libpcre2-32.pc -DPCRE2_STATIC
}

# SQLite: the amalgamation is generated by a host build of the source tree (its generators
# run on the host), then compiled with mingw.
build_sqlite3() {
  local b="$work/b-sqlite3"
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && "$work/src-sqlite3/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c sqlite3.h)
  $triple-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
  $triple-ar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$work/src-sqlite3/src/sqlite3ext.h" "$prefix/include/"
  local version
  version="$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$b/sqlite3.h")"
  cat >"$prefix/lib/pkgconfig/sqlite3.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLite
Description: SQL database engine
Version: $version
Libs: -L\${libdir} -lsqlite3
Cflags: -I\${includedir}
EOF
  rm -rf "$b"
}

build_libxml2() {
  cmake_lib "$work/src-libxml2" "$work/b-libxml2" -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF \
    -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_TESTS=OFF \
    -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF
  # A static libxml2 on Windows needs LIBXML_STATIC in its users (no dllimport).
  pc_static libxml-2.0.pc -DLIBXML_STATIC
}

build_uchardet() {
  cmake_lib "$work/src-uchardet" "$work/b-uchardet" -DBUILD_BINARY=OFF -DBUILD_STATIC=ON
  pc_static uchardet.pc
}

# libxlsxwriter turns its Windows file code off under mingw (narrow fopen, ANSI code page);
# it is turned back on so that UTF-8 file names reach _wfopen and the wide zip functions.
build_libxlsxwriter() {
  local src="$work/src-libxlsxwriter"
  sed -i -z 's/#ifdef __MINGW32__\n#undef _WIN32\n#endif\n//' "$src/src/packager.c" "$src/src/utility.c"
  sed -i -z 's|if(MSVC)\(\n *list(APPEND LXW_SOURCES third_party/minizip/iowin32.c)\)|if(WIN32)\1|' "$src/CMakeLists.txt"
  if grep -q '#undef _WIN32' "$src/src/packager.c" "$src/src/utility.c" || ! grep -q 'if(WIN32)' "$src/CMakeLists.txt"; then
    echo "libxlsxwriter: the Windows file code could not be turned on"; return 1
  fi
  cmake_lib "$work/src-libxlsxwriter" "$work/b-libxlsxwriter" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF \
    -DUSE_SYSTEM_MINIZIP=OFF -DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triple/include
  local pc="$prefix/lib/pkgconfig/xlsxwriter.pc"
  # zlib is linked statically: a copy of the static library where -lz finds it first (the
  # import library beside it in the mingw folder would need zlib1.dll).
  cp /usr/$triple/lib/libz.a "$prefix/lib/libz.a"
  if [[ ! -f "$pc" ]]; then
    mkdir -p "$(dirname "$pc")"
    cat >"$pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: libxlsxwriter
Description: A C library for creating Excel XLSX files
Version: $(version_of libxlsxwriter-dev | sed 's/-.*//')
Libs: -L\${libdir} -lxlsxwriter -lz
Cflags: -I\${includedir}
EOF
  fi
}

# Qt: shared, release; Core, Gui, Widgets and Network (the program's single-instance
# socket), with Qt's bundled third-party libraries and no OpenSSL.
# OpenGL is off (INPUT_opengl as well: the feature alone is not enough in 6.4); Debian's
# source drops the Wintab headers, so tablet events are off; direct2d stays on (the qwindows
# plugin's link needs it).
build_qt() {
  local b="$work/b-qt"
  rm -rf "$b"
  cmake -G Ninja -S "$work/src-qt6-base" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DINPUT_openssl=no \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF
  cmake --build "$b" -j"$jobs"
  cmake --install "$b"
  rm -rf "$b"
}

# Debian's Chinese Qt translations work unchanged on Windows; Qt looks for them in
# PREFIX/translations (a program folder names its own in qt.conf).
copy_translations() {
  mkdir -p "$prefix/translations"
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$prefix/translations/"
}

total_start=$SECONDS
fetch_sources
for st in "${steps[@]}"; do
  IFS=: read -r name rev fn <<<"$st"
  step "$name" "$rev" "$fn"
done
rm -rf "$work"
say_fallbacks
echo "windows-deps: ready in $((SECONDS - total_start)) s" >&2
echo "$prefix"
exit 0
}
