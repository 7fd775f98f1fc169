#!/usr/bin/env bash
# Installs the Debian packages Quenlor needs, when missing.
# Usage: scripts/deps.sh [run|test|package|fresh-root|window-check]
#   run         build and start the program (./run.sh)
#   test        run plus the test, benchmark and cross-build tools (./test.sh, .ci/run)
#   package     run plus the packaging tools (scripts/package.sh)
#   fresh-root  the tools of scripts/fresh-root-check.sh on the host
#   window-check  what that check adds inside the root to show and close the window
# Every package is named here, even when a usual Debian system happens to have it: the
# lists must be complete on a minimal root (scripts/fresh-root-check.sh checks that).
# Add a package to the group that needs it, one group per line.
set -euo pipefail

RUN_PACKAGES=(
  cmake g++ ninja-build pkg-config                 # build tools
  python3                                          # generates the shipped rule database
  qt6-base-dev libgl-dev qt6-translations-l10n     # Qt widgets and their Chinese texts
  libpcre2-dev libutfcpp-dev libuchardet-dev libsqlite3-dev libsqlitecpp-dev libxml2-dev
  libxlsxwriter-dev zlib1g-dev                     # libxlsxwriter links against zlib
  libxcb1-dev libxcb-xfixes0-dev libxcb-res0-dev   # X11 clipboard (X-Resource: who owns it)
  libwayland-dev libwayland-bin                    # Wayland clipboard (client library, wayland-scanner)
  fonts-wqy-microhei xdg-utils                     # Chinese font, opening links and files
  qt6-wayland                                      # the window on a Wayland desktop without XWayland
)
TEST_PACKAGES=(
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth xclip xdotool x11-utils imagemagick   # display tests and screenshots
  clang-14 libclang-rt-14-dev                      # fuzzing and sanitizers
  clang-format-14                                  # the style check of the C++ sources
  g++-mingw-w64-x86-64-posix wine64                # Windows build and its tests under Wine
  python3-openpyxl chromium opencc                 # checks of exported files and dictionaries
  sway wl-clipboard                                # Wayland clipboard tests (headless compositor)
  weston qt6-wayland                               # a compositor without data-control; the window on Wayland
  desktop-file-utils                               # the installed desktop entry is validated
  nsis locales                                     # the Windows installer and its check in Chinese (localedef)
  fonts-dejavu-core fonts-droid-fallback           # the layout test's narrow and very wide fonts
)
PACKAGE_PACKAGES=(
  dpkg-dev file                                    # .deb dependencies from the shared libraries
  desktop-file-utils                               # desktop entry check
  lintian appstream                                # checks of the .deb and its AppStream metadata
  nsis                                             # the Windows installer (makensis)
)
FRESH_ROOT_PACKAGES=(
  debootstrap                                      # the minimal Debian root
)
WINDOW_CHECK_PACKAGES=(
  xvfb xauth xdotool openbox                       # inside that root: show the window, close it
)

mode="${1:-run}"
case "$mode" in
  run) wanted=("${RUN_PACKAGES[@]}") ;;
  test) wanted=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  package) wanted=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
  fresh-root) wanted=("${FRESH_ROOT_PACKAGES[@]}") ;;
  window-check) wanted=("${WINDOW_CHECK_PACKAGES[@]}") ;;
  *) echo "Usage: scripts/deps.sh [run|test|package|fresh-root|window-check]" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then exit 0; fi

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
elif command -v sudo >/dev/null 2>&1 && [[ -t 0 ]]; then
  SUDO=(sudo)
else
  echo "Cannot install packages (not root and no sudo). Run this as root, then try again:"
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
