#!/usr/bin/env bash
# Runs a command on a Windows stand-in started here for it alone: an X server (Xvfb), openbox,
# and a fresh Wine prefix (64-bit, which also runs 32-bit programs where the machine runs 32-bit
# programs). Everything started here is stopped, and the prefix removed, on the way out.
#
# Usage: session.sh WORK-FOLDER COMMAND...
#   The prefix is made in a new folder under WORK-FOLDER. The command sees DISPLAY, WINEPREFIX,
#   WINEDEBUG and WINEDLLOVERRIDES, so `wine program.exe` runs there.
#   TIMER_RUNS_I386=yes|no says whether this machine runs 32-bit programs (scripts/windows.sh
#   finds out once and says so); without it, the session finds out itself. Where it runs none,
#   `wine` here is Wine's 64-bit loader, which runs 64-bit programs only.
set -uo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 WORK-FOLDER COMMAND..." >&2
    exit 2
fi
mkdir -p "$1"
work=$(mktemp -d "$(realpath "$1")/wine-session.XXXXXX")
shift

xvfb=
wm=
stop_all() {
    # Only this prefix's Wine server and the processes started here.
    [ -d "$work/prefix" ] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
    [ -n "$wm" ] && kill -TERM "$wm" 2>/dev/null
    if [ -n "$xvfb" ]; then
        kill -TERM "$xvfb" 2>/dev/null
        wait "$xvfb" 2>/dev/null
    fi
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/desktop/x-session.sh
source "$here/../desktop/x-session.sh"

# Debian's `wine` prefers the 32-bit loader once wine32 is installed, and so fails for every
# program, 64-bit ones too, where the kernel runs no 32-bit programs. There `wine` (and
# `wine-stable`, which wineboot, winepath and the like start by name) is the 64-bit loader, as
# Debian's `wine` makes it where wine32 is missing.
runs_i386=${TIMER_RUNS_I386:-}
if [ -z "$runs_i386" ]; then
    runs_i386=yes
    bash "$here/../../scripts/runs-i386.sh" "$work" >/dev/null || runs_i386=no
fi
loader="for 32-bit and 64-bit programs"
if [ "$runs_i386" = no ]; then
    wine64=/usr/lib/wine/wine64
    if [ ! -x "$wine64" ]; then
        echo "wine session: this machine runs no 32-bit programs, and there is no $wine64 (wine64)" >&2
        exit 1
    fi
    mkdir "$work/bin"
    for name in wine wine-stable; do
        # shellcheck disable=SC2016 # for the script written here
        printf '#!/bin/sh\n: "${WINELOADER:=%s}"\nexport WINELOADER\nexec %s "$@"\n' \
            "$wine64" "$wine64" >"$work/bin/$name"
        chmod 755 "$work/bin/$name"
    done
    export PATH=$work/bin:$PATH
    loader="for 64-bit programs only, with Wine's 64-bit loader (this machine runs no 32-bit programs)"
fi
start_xvfb "$work" || exit 1

mkdir -m 700 "$work/runtime" "$work/config"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
openbox >"$work/openbox.log" 2>&1 &
wm=$!
wait_until "openbox" wm_ready || { cat "$work/openbox.log" >&2; exit 1; }

# No Mono or Gecko questions, no debugging chatter; a prefix of our own, made now.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64 LANG=C.UTF-8
started=$(date +%s%N)
wineboot -i >"$work/wineboot.log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
    echo "wine session: wineboot failed ($status):" >&2
    cat "$work/wineboot.log" >&2
    exit 1
fi
echo "wine session: display $DISPLAY, prefix ready in $((($(date +%s%N) - started) / 1000000)) ms," \
    "$loader"

"$@"
