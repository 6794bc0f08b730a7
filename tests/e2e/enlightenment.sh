#!/usr/bin/env bash
# Enlightenment for the slide-show scenes, as run.sh's window manager: a profile of its own (a new
# one would open the first-run wizard), and its start-up notice that acpid is missing closed before
# the scenes begin. run.sh waits while $E2E_LOG_DIR/window-manager.starting is there.
set -uo pipefail

starting=$E2E_LOG_DIR/window-manager.starting
touch "$starting"
export HOME=$E2E_LOG_DIR/enlightenment-home
mkdir -p "$HOME/.e/e/config/default"
cp /usr/share/enlightenment/data/config/standard/* "$HOME/.e/e/config/default/"
cp /usr/share/enlightenment/data/config/profile.cfg "$HOME/.e/e/config/" # names "default"

enlightenment_start &
e=$!
trap 'kill -TERM "$e" 2>/dev/null; wait "$e"; exit 0' TERM INT

# Enlightenment shows the notice 5 s after it started when the kernel has ACPI and acpid's socket
# is missing: waited for then, and only then. It takes no close request; its OK takes Return.
# Within run.sh's 20 s for the start-up; a notice left open is said in the window manager's log.
notice() { wmctrl -l 2>/dev/null | awk '$4 == "ACPI" && $5 == "Error" {print $1; exit}'; }
active() { xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*$'; }
if [ -e /proc/acpi ] && [ ! -e /var/run/acpid.socket ]; then
    window=
    for _ in $(seq 240); do
        window=$(notice)
        [ -n "$window" ] && break
        kill -0 "$e" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$window" ]; then
        echo "enlightenment.sh: no ACPI notice within 12 s" >&2
    else
        for _ in $(seq 60); do
            [ "$(active)" = "$(printf '0x%x' "$window")" ] && break
            xdotool windowactivate "$window" 2>/dev/null
            sleep 0.05
        done
        xdotool key Return
        for _ in $(seq 60); do
            [ -z "$(notice)" ] && break
            sleep 0.05
        done
        [ -n "$(notice)" ] && echo "enlightenment.sh: the ACPI notice stays open" >&2
    fi
fi
rm -f "$starting"
wait "$e"
