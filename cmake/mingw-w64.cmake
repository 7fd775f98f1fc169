# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (POSIX threads flavour).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake [-DQUENLOR_WIN_DEPS=DIR]
# QUENLOR_WIN_DEPS (or the environment variable of that name) is the prefix that
# scripts/windows-deps.sh prints: Qt and the libraries built for Windows. Without it only
# what the plain toolchain can build is built. Tests run under Wine (wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUENLOR_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${QUENLOR_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${QUENLOR_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${QUENLOR_MINGW_TRIPLE}-windres)

if(NOT QUENLOR_WIN_DEPS AND DEFINED ENV{QUENLOR_WIN_DEPS})
  set(QUENLOR_WIN_DEPS "$ENV{QUENLOR_WIN_DEPS}")
endif()
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUENLOR_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${QUENLOR_MINGW_TRIPLE})
if(QUENLOR_WIN_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${QUENLOR_WIN_DEPS}")
  # Qt's build tools (moc, rcc, uic) come from the host's Qt of the same version.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
  set(ENV{PKG_CONFIG_LIBDIR} "${QUENLOR_WIN_DEPS}/lib/pkgconfig")
else()
  # No Windows .pc files at all: the host's would describe Linux libraries.
  set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_CURRENT_LIST_DIR}/no-pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test binaries run under Wine; the mingw runtime DLLs are found through WINEPATH.
find_program(QUENLOR_WINE NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QUENLOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QUENLOR_WINE}")
endif()
