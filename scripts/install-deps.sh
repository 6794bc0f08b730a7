#!/usr/bin/env bash
# Installs, with apt-get, whatever Debian packages the timer needs and are missing.
# Usage: install-deps.sh run|test|windows [PACKAGE...]
#   run: build and start the program; test: also build and run every test; windows: cross-build
#   the Windows programs, their zips and installer, and test them under Wine; PACKAGE: more that
#   a tool needs.
# Quick and silent when everything is already there. As root it installs them itself; as anyone
# else through sudo, after one line saying what and why.
set -euo pipefail

# Building the program and starting it on a desktop.
run=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
     # the X11 and Wayland platform plugins, and a font with the Chinese texts
     qt6-qpa-plugins fonts-noto-cjk fonts-arphic-uming)
# The unit and window tests, the sanitizer build, fuzzing, and the installed files' checks.
test=(libgtest-dev desktop-file-utils appstream clang libclang-rt-14-dev
      # the end-to-end run on a real desktop, its pictures, and the Debian package (CPack's
      # Debian generator needs `file`; lintian judges the package, and man-db, which it brings,
      # renders the manual page)
      xvfb xauth openbox xdotool x11-utils wmctrl dbus dbus-x11 at-spi2-core python3-pyatspi
      python3-gi gir1.2-atspi-2.0 python3-xlib imagemagick dpkg-dev file lintian xfwm4 xclip
      # the slide-show scenes: more window managers, a PDF viewer and a terminal for slides
      fluxbox icewm jwm marco mate-settings-daemon-common metacity fvwm kwin-x11 mutter awesome
      zathura zathura-pdf-poppler xterm
      # Cinnamon's and UKUI's window managers (Muffin aborts without the settings schemas that
      # only cinnamon-settings-daemon ships)
      muffin cinnamon-settings-daemon ukwm
      # Enlightenment (started with a profile copied from its own standard one)
      enlightenment
      # the Wayland scenes: each compositor with XWayland, their screenshots (grim for sway,
      # weston's own tool), util-linux's namespaces and runuser, iproute2 for the namespace's
      # loopback, wtype for keys typed through sway's own seat; the slides are zathura's,
      # Wayland-native
      sway grim wtype xwayland kwin-wayland kwin-style-breeze weston gnome-shell util-linux
      iproute2 passwd
      # the check that the two commands work on a fresh machine (scripts/check-fresh-machine.sh)
      debootstrap git)
# MinGW-w64 with POSIX threads (std::thread and friends), GoogleTest's sources to cross-build it,
# Wine for the 64-bit programs, NSIS and zip for what is handed out, 7-Zip to read the installer;
# a Chinese font for Wine to draw with, and the end-to-end run's desktop. Wine for the 32-bit
# programs (wine32, an i386 package) only where the machine runs 32-bit programs: elsewhere it
# could not run, and it brings a hundred i386 packages or more.
windows=(cmake ninja-build g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix googletest
         wine wine64 nsis zip 7zip file python3 fonts-arphic-uming
         xvfb openbox xdotool x11-utils imagemagick)

case "${1:-}" in
run) wanted=("${run[@]}") ;;
test) wanted=("${run[@]}" "${test[@]}") ;;
windows)
    wanted=("${windows[@]}")
    # scripts/windows.sh has found out already; anyone else finds out here.
    runs_i386=${TIMER_RUNS_I386:-}
    if [ -z "$runs_i386" ]; then
        runs_i386=yes
        bash "$(dirname "$0")/runs-i386.sh" >/dev/null || runs_i386=no
    fi
    [ "$runs_i386" = yes ] && wanted+=(wine32:i386)
    ;;
*) echo "usage: $0 run|test|windows [PACKAGE...]" >&2; exit 2 ;;
esac
what=$1
shift
wanted+=("$@")

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

case $what in
run) why="to build and start the timer" ;;
test) why="to build and test the timer" ;;
windows) why="to build and test the Windows programs" ;;
esac
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "missing Debian packages $why: ${missing[*]}; there is no sudo here, so install" \
            "them as root: apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "installing the missing Debian packages $why with sudo (it may ask for your password):" \
        "${missing[*]}"
    as_root=(sudo)
else
    echo "installing the missing Debian packages $why: ${missing[*]}"
fi
# Another apt run on the machine (an update, another install) gets two minutes to finish first.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=120)
# Packages of another architecture (wine32:i386) come only once dpkg knows that architecture.
for pkg in "${missing[@]}"; do
    arch=${pkg#*:}
    if [ "$arch" != "$pkg" ] && [ "$arch" != "$(dpkg --print-architecture)" ] &&
        ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        "${as_root[@]}" dpkg --add-architecture "$arch"
    fi
done
"${as_root[@]}" "${apt[@]}" update -qq
"${as_root[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
