#!/usr/bin/env bash
# Runs the end-to-end tests (tests/e2e/test_*.py) on a desktop started here for them alone: an X
# server (Xvfb), a D-Bus session with the accessibility bus, and a window manager. Everything it
# started is stopped on the way out, whether the tests pass, fail or run out of time.
#
# Usage: run.sh PROGRAM [WINDOW-MANAGER COMMAND...]      (the window manager: openbox by default)
# Environment:
#   E2E_TESTS        unittest names to run instead of all, e.g. test_countdown_window
#   E2E_SCREENSHOTS  a folder for pictures of the windows; none are taken without it
#   E2E_TIME_LIMIT   seconds before the whole run is stopped (default 240)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = --in-session ]; then
    # Second half: inside the D-Bus session, with DISPLAY set.
    shift
    pids=()
    cleanup() {
        for pid in "${pids[@]}"; do
            kill -TERM "$pid" 2>/dev/null
        done
        # Some window managers linger on the way out (fluxbox): 5 s, then they are killed.
        for _ in $(seq 50); do
            alive=0
            for pid in "${pids[@]}"; do
                kill -0 "$pid" 2>/dev/null && alive=1
            done
            [ "$alive" -eq 0 ] && break
            sleep 0.1
        done
        for pid in "${pids[@]}"; do
            kill -KILL "$pid" 2>/dev/null
        done
        wait 2>/dev/null
    }
    trap cleanup EXIT
    bus_ready() {
        dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1
    }
    # shellcheck source=tests/desktop/x-session.sh
    source "$here/../desktop/x-session.sh"

    # The accessibility bus must be up before the program starts, or it never registers.
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    pids+=($!)
    wait_until "the accessibility bus" bus_ready || exit 1
    "$@" >"$E2E_LOG_DIR/window-manager.log" 2>&1 &
    pids+=($!)
    wait_until "the window manager ($*)" wm_ready || exit 1
    # A window manager started through a script of ours may have more to do once it has announced
    # itself (tests/e2e/enlightenment.sh): the script holds this file meanwhile.
    wait_until "the window manager's start-up" test ! -e "$E2E_LOG_DIR/window-manager.starting" ||
        exit 1

    cd "$here" || exit 1
    # pyatspi still calls older names of a few Atspi functions; those warnings say nothing here.
    python=(/usr/bin/python3 -W "ignore::DeprecationWarning:pyatspi.Accessibility")
    if [ -n "${E2E_TESTS:-}" ]; then
        # shellcheck disable=SC2086 # a list of names
        "${python[@]}" -m unittest -v $E2E_TESTS
    else
        "${python[@]}" -m unittest discover -v -s "$here" -p 'test_*.py'
    fi
    exit $?
fi

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 PROGRAM [WINDOW-MANAGER COMMAND...]" >&2
    exit 2
fi
program=$(realpath "$1")
shift
[ $# -eq 0 ] && set -- openbox
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher xdotool xprop xwininfo \
    xmessage wmctrl import "$1"; do
    if ! command -v "$tool" >/dev/null; then
        echo "e2e: $tool is missing (bash scripts/install-deps.sh test installs it)" >&2
        exit 1
    fi
done

work=$(mktemp -d /tmp/defence-timer-e2e.XXXXXX)
xvfb=
session=
stop_all() {
    if [ -n "$session" ]; then
        # timeout leads its own process group: everything the session started is in it.
        kill -TERM -- "-$session" 2>/dev/null
        for _ in $(seq 50); do
            kill -0 -- "-$session" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL -- "-$session" 2>/dev/null
    fi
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
source "$here/../desktop/x-session.sh"
start_xvfb "$work" || exit 1

mkdir -m 700 "$work/runtime" "$work/config" "$work/cache"
export DEFENCE_TIMER=$program
export E2E_LOG_DIR=$work
# A private home for the desktop's own files: no one's settings change what the tests see.
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
unset WAYLAND_DISPLAY XDG_SESSION_TYPE QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS
export LANG=C.UTF-8
export PYTHONDONTWRITEBYTECODE=1 # nothing written into the source tree
echo "e2e: display $DISPLAY, window manager: $*, program: $program"

started=$(date +%s)
timeout --kill-after=10 "${E2E_TIME_LIMIT:-240}" \
    dbus-run-session -- bash "$0" --in-session "$@" </dev/null &
session=$!
wait "$session"
status=$?
session_done=$session
session=
# Whatever the session left behind goes with it.
kill -KILL -- "-$session_done" 2>/dev/null
[ "$status" -eq 124 ] && echo "e2e: stopped after ${E2E_TIME_LIMIT:-240} s" >&2
if [ "$status" -ne 0 ] && [ -s "$work/window-manager.log" ]; then
    echo "e2e: the window manager said:" >&2
    sed 's/^/    /' "$work/window-manager.log" >&2
fi
echo "e2e: finished in $(($(date +%s) - started)) s"
exit "$status"
