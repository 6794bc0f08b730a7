#!/usr/bin/env bash
# Runs a command on a Windows stand-in started here for it alone: an X server (Xvfb), openbox,
# and a fresh Wine prefix (64-bit, which also runs 32-bit programs). Everything started here is
# stopped, and the prefix removed, on the way out.
#
# Usage: session.sh WORK-FOLDER COMMAND...
#   The prefix is made in a new folder under WORK-FOLDER. The command sees DISPLAY, WINEPREFIX,
#   WINEDEBUG and WINEDLLOVERRIDES, so `wine program.exe` runs there.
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

# shellcheck source=tests/desktop/x-session.sh
source "$(cd "$(dirname "$0")" && pwd)/../desktop/x-session.sh"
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
echo "wine session: display $DISPLAY, prefix ready in $((($(date +%s%N) - started) / 1000000)) ms"

"$@"
