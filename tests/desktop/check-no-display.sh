#!/usr/bin/env bash
# Starts the timer where it cannot show a window and checks that it says so in one line on stderr
# and exits with status 1, rather than aborting inside the toolkit: with no display at all, with a
# DISPLAY where no X server answers, and with one whose server refuses it (no authority for it);
# without an X display, with Wayland asked for (by the desktop, a session or -platform) where Qt's
# Wayland plugin is missing or no compositor answers, and with platforms that cannot start.
# Usage: check-no-display.sh PROGRAM
# Needs Xvfb and xauth for the last case.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
program=$1
out=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$out"
}
trap cleanup EXIT

passed=0
failed=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}

# case name, expected pattern on stderr (grep -E), then the environment as env(1) arguments,
# then, after --, the program's arguments
start() {
    local name=$1 pattern=$2 status=0 environment=() arguments=()
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift && arguments=("$@")
    env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        -u XAUTHORITY XDG_RUNTIME_DIR="$out" "${environment[@]}" \
        timeout 20 "$program" "${arguments[@]}" >"$out/stdout" 2>"$out/stderr" </dev/null ||
        status=$?
    check "$name: exit status is 1 (was $status)" test "$status" -eq 1
    check "$name: exactly one line on stderr" test "$(wc -l <"$out/stderr")" -eq 1
    check "$name: stderr says '$pattern'" grep -qE -e "$pattern" "$out/stderr"
    check "$name: nothing on stdout" test ! -s "$out/stdout"
    if [ "$(wc -l <"$out/stderr")" -ne 1 ] || ! grep -qE -e "$pattern" "$out/stderr"; then
        echo "stderr was:"
        sed 's/^/    /' "$out/stderr"
    fi
}

start "no display" 'no display found.*DISPLAY'

# Wayland asked for without an X display. Where Qt's Wayland plugin is installed, the socket named
# (in XDG_RUNTIME_DIR, an empty folder here) has no compositor; where it is not, the package is
# named. Either way the toolkit, which aborts in both, is never reached.
wayland_missing='(qt6-wayland|cannot reach Wayland display "wayland-none")'
start "QT_QPA_PLATFORM=wayland, no display" 'no display found' QT_QPA_PLATFORM=wayland
start "QT_QPA_PLATFORM=wayland, a Wayland display without XWayland" "$wayland_missing" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-none XDG_SESSION_TYPE=wayland
start "a Wayland session without XWayland" "$wayland_missing" \
    WAYLAND_DISPLAY=wayland-none XDG_SESSION_TYPE=wayland
start "-platform wayland, no display" \
    '-platform wayland cannot start: .*(qt6-wayland|needs a Wayland display).*without -platform' \
    -- -platform wayland
start "-platform wayland, a Wayland display without XWayland" \
    "(-platform wayland cannot start: .*qt6-wayland|cannot reach Wayland display \"wayland-none\")" \
    WAYLAND_DISPLAY=wayland-none -- -platform wayland
start "--platform wayland;xcb, no display" \
    '-platform wayland;xcb cannot start: .*"xcb" needs an X display and DISPLAY is not set' \
    -- --platform 'wayland;xcb'
start "-platform xcb over a desktop's wayland, no X display" \
    '-platform xcb cannot start: "xcb" needs an X display' \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-none -- -platform xcb
start "QT_QPA_PLATFORM names no installed plugin" \
    'QT_QPA_PLATFORM=nosuch cannot start: Qt.s platform plugin "nosuch" is not installed; unset' \
    QT_QPA_PLATFORM=nosuch

# A display number with no server behind it: one past every socket and lock there is.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do
    free=$((free + 1))
done
start "no X server at :$free" "cannot open display \":$free\".*XAUTHORITY" DISPLAY=":$free"

# A server that admits only holders of its cookie, asked by a user without it.
cookie=$out/server-auth
xauth -q -f "$cookie" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
exec 3>"$out/display"
Xvfb -displayfd 3 -auth "$cookie" -nolisten tcp -screen 0 320x240x24 >"$out/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 200); do
    [ -s "$out/display" ] && break
    sleep 0.05
done
if [ -s "$out/display" ]; then
    display=:$(head -n1 "$out/display")
    start "no authority for $display" "cannot open display \"$display\" \\(the X server says: .*XAUTHORITY" \
        DISPLAY="$display" XAUTHORITY="$out/none" HOME="$out"
else
    check "Xvfb started for the refused display" false
    sed 's/^/    /' "$out/xvfb.log"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
