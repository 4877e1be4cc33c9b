#!/bin/sh
# Installs what vekview needs on Debian 12, through apt: "run" (the default) what building
# and running it needs, "test" that and what the test suite and the benchmarks need.
# Only missing packages are installed; sudo is used when not running as root.
set -eu

# run: what building and running needs. fonts-pc holds the IBM VGA 8 x 16 font that the
# build turns into the glyph tables; libsdl2-dev draws the window and plays the sound;
# libpng-dev writes the PNG files and the pictures the terminal front end sends; help2man
# writes the manual page from the help text, and dpkg-dev finds the Debian package's
# dependencies; libarchive-dev reads the art packs (zlib comes with it), and Info-ZIP's unzip
# reads their members of the old ZIP methods (Shrink, Implode).
RUN_PACKAGES="build-essential cmake pkg-config libxmp-dev libsdl2-dev fonts-pc libfreetype-dev
  libpng-dev help2man dpkg-dev libarchive-dev unzip"
# libasan8 and libubsan1: the sanitizer runtimes of the debug build that make test runs;
# valgrind checks the module loaders for reads of memory nothing wrote, which the
# sanitizers do not see; Xvfb, xdotool and Xlib run the window tests, openbox is the window
# manager through which the window goes full screen there; kitty (with Mesa's software
# OpenGL) and xterm show the terminal's pictures under Xvfb, kitty in DejaVu Sans Mono at
# 9 x 16 cells; shared-mime-info and desktop-file-utils check the desktop entry and the
# MIME types; chromium (headless) shows the web page export beside the PNG export; Info-ZIP's
# zip and libarchive-tools (bsdtar, for 7-Zip) make the packs of the pack tests; strace shows
# that browsing a pack opens nothing for writing and counts the system calls at rest.
TEST_PACKAGES="libgtest-dev libbenchmark-dev tmux libasan8 libubsan1 valgrind xvfb xdotool
  libx11-dev openbox kitty xterm libgl1-mesa-dri fonts-dejavu-core shared-mime-info
  desktop-file-utils chromium zip libarchive-tools strace"

case "${1:-run}" in
  run) PACKAGES="$RUN_PACKAGES" ;;
  test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES" ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=""
for pkg in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $pkg"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
else
  SUDO="sudo"
fi
$SUDO apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
