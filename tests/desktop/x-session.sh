# shellcheck shell=bash
# Shared by the scripts that start a desktop of their own for the tests (tests/e2e/run.sh,
# tests/win32/session.sh): sourced, not run.

# wait_until WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds; 20 s at most.
wait_until() {
    local what=$1 tries=0
    shift
    until "$@"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 400 ]; then
            echo "$what did not come up" >&2
            return 1
        fi
        sleep 0.05
    done
}

# start_xvfb FOLDER: an X server on a display number nobody uses (the server picks it and
# writes it once it is ready), kept up between clients (-noreset). Sets xvfb to its process and
# exports DISPLAY; its log, FOLDER/xvfb.log, is shown when it does not come up.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$1/display" \
        >"$1/xvfb.log" 2>&1 &
    # shellcheck disable=SC2034 # for the caller to stop it
    xvfb=$!
    if ! wait_until "Xvfb" test -s "$1/display"; then
        cat "$1/xvfb.log" >&2
        return 1
    fi
    DISPLAY=":$(head -n1 "$1/display")"
    export DISPLAY
}

# Whether a window manager has announced itself on the display.
wm_ready() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
