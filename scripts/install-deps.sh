#!/usr/bin/env bash
# Installs, with apt-get, whatever Debian packages the timer needs and are missing.
# Usage: install-deps.sh run|test|windows [PACKAGE...]
#   run: build and start; test: build and run every test; windows: cross-build the Windows
#   programs, their zips and installer, and run them under Wine; PACKAGE: more that a tool needs.
# Quick and silent when everything is already there.
set -euo pipefail

build=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
       fonts-noto-cjk fonts-arphic-uming)
test=(libgtest-dev desktop-file-utils appstream clang libclang-rt-14-dev
      # the end-to-end run on a real desktop, its pictures, and the Debian package
      xvfb openbox xdotool x11-utils wmctrl dbus dbus-x11 at-spi2-core python3-pyatspi
      python3-gi gir1.2-atspi-2.0 imagemagick dpkg-dev xfwm4 xclip)
# MinGW-w64 with POSIX threads (std::thread and friends), GoogleTest's sources to cross-build it,
# Wine for both the 64-bit and the 32-bit programs (wine32 is an i386 package), NSIS and zip for
# what is handed out; a Chinese font for Wine to draw with, and the end-to-end run's desktop.
windows=(cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest
         wine wine64 wine32:i386 nsis zip file python3 fonts-arphic-uming
         xvfb openbox xdotool x11-utils imagemagick)

case "${1:-}" in
run) wanted=("${build[@]}") ;;
test) wanted=("${build[@]}" "${test[@]}") ;;
windows) wanted=("${windows[@]}") ;;
*) echo "usage: $0 run|test|windows [PACKAGE...]" >&2; exit 2 ;;
esac
shift
wanted+=("$@")

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]}; run this as root (or with sudo) to install them" >&2
    exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Packages of another architecture (wine32:i386) come only once dpkg knows that architecture.
for pkg in "${missing[@]}"; do
    arch=${pkg#*:}
    if [ "$arch" != "$pkg" ] && [ "$arch" != "$(dpkg --print-architecture)" ] &&
        ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        dpkg --add-architecture "$arch"
    fi
done
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
