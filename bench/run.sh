#!/usr/bin/env bash
# Measures the countdown timer beside the smallest Qt Widgets program and prints the tables.
#
# Usage: bash bench/run.sh [N]
#   N               ticks in each ticker run (60)
#   IDLE_SECONDS    length of each idle-cost window (30)
#   RUNS            start-up runs of each program, interleaved (12)
#   BENCH_RAW       a file to keep the raw figures in (none)
#
# Everything runs on an Xvfb of its own, without a window manager, inside a D-Bus session of its
# own, and is stopped on exit. Takes about 2 × N + 3 × IDLE_SECONDS + 3 × RUNS + 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

N=${1:-60}
IDLE_SECONDS=${IDLE_SECONDS:-30}
RUNS=${RUNS:-12}
BUILD=build-bench

if [ -z "${BENCH_IN_SESSION:-}" ]; then
    bash scripts/install-deps.sh run xvfb xdotool x11-utils x11-apps dbus-daemon libxcb-damage0-dev \
        python3 valgrind
    # A build of its own, as scripts/build.sh makes the program, plus the measuring tools.
    if [ ! -f "$BUILD/build.ninja" ]; then
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
            -DTIMER_BENCH=ON >/dev/null
    fi
    cmake --build "$BUILD" >/dev/null
    export BENCH_IN_SESSION=1
    exec dbus-run-session -- bash "$0" "$@"
fi

PROGRAM=$BUILD/app/defence-timer
SMALLEST=$BUILD/bench/smallest_qt
TICKS=$BUILD/bench/tick_bench
WATCH=$BUILD/bench/map_watch

work=$(mktemp -d)
pids=()
stop_all() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=:$(head -n1 "$work/display")
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
results=$work/results
: >"$results"
note() { echo "$*" >&2; }
echo "machine load=$(cut -d' ' -f1 /proc/loadavg) cores=$(nproc) qt=$(dpkg-query -W -f='${Version}' \
    libqt6core6 2>/dev/null | cut -d+ -f1) commit=$(git rev-parse --short HEAD 2>/dev/null ||
    echo unknown)" >>"$results"

# --- The ticker, on an idle machine and with both cores busy ------------------------------------
note "ticker: $N ticks on an idle machine"
echo "tick_idle $("$TICKS" "$N" 2>/dev/null)" >>"$results"
note "ticker: $N ticks with both cores busy"
load=()
for _ in 1 2; do
    sh -c 'while :; do :; done' &
    load+=($!)
    pids+=($!)
done
echo "tick_load $("$TICKS" "$N" 2>/dev/null)" >>"$results"
kill "${load[@]}"
wait "${load[@]}" 2>/dev/null || true
sleep 1

# --- Start-up and memory, interleaved -----------------------------------------------------------
note "start-up: $RUNS runs of each, interleaved"
"$WATCH" -- "$PROGRAM" >/dev/null 2>&1 # warm-up: caches, fonts, the session bus
"$WATCH" -- "$SMALLEST" >/dev/null 2>&1
for _ in $(seq "$RUNS"); do
    echo "start_program $("$WATCH" --hold 1000 -- "$PROGRAM" 2>/dev/null)" >>"$results"
    echo "start_smallest $("$WATCH" --hold 1000 -- "$SMALLEST" 2>/dev/null)" >>"$results"
done

# Instructions until the first frame, under callgrind: the same count whatever else the machine does.
instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
note "start-up: instructions until the first frame"
echo "instructions program=$(instructions "$BUILD/bench/startup_once")" \
    "smallest=$(instructions "$SMALLEST" --once)" >>"$results"

# --- Idle cost while counting and after 00 : 00 -------------------------------------------------
# CPU time in ns (schedstat) and context switches, summed over all threads of a process.
usage() {
    local cpu switches
    cpu=$(cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}')
    switches=$(cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/ctxt_switches/ {s += $2} END {printf "%d", s}')
    echo "$cpu $switches"
}
measure() { # label: the three processes over the same window
    local p0 s0 c0 p1 s1 c1
    p0=$(usage "$program_pid")
    s0=$(usage "$smallest_pid")
    c0=$(usage "$counting_pid")
    sleep "$IDLE_SECONDS"
    p1=$(usage "$program_pid")
    s1=$(usage "$smallest_pid")
    c1=$(usage "$counting_pid")
    echo "$1 seconds=$IDLE_SECONDS program=${p0/ /,},${p1/ /,} smallest=${s0/ /,},${s1/ /,}" \
        "counting=${c0/ /,},${c1/ /,}" >>"$results"
}
window_of() {
    xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -n1
}
snapshot() {
    xwd -silent -id "$1" | md5sum
}

note "idle cost: ${IDLE_SECONDS} s while counting"
# The smallest program twice: sitting idle, and counting down once a second as plainly as Qt
# allows. Beside the countdown window rather than under it, so the clicks below reach the timer.
"$SMALLEST" 2>/dev/null &
smallest_pid=$!
pids+=($!)
xdotool windowmove "$(window_of "$smallest_pid")" 600 0
"$SMALLEST" --count 2>/dev/null &
counting_pid=$!
pids+=($!)
xdotool windowmove "$(window_of "$counting_pid")" 800 0
"$PROGRAM" 2>/dev/null &
program_pid=$!
pids+=($!)
timer=$(window_of "$program_pid")
sleep 3
measure idle_counting

note "idle cost: ${IDLE_SECONDS} s after 00 : 00"
# 时间设定 → minutes 00, seconds 1 → 保存并退出; the count then ends a second later.
xdotool mousemove --window "$timer" 60 40 click 3
sleep 0.5
xdotool key Down Down Return
sleep 1
xdotool key Home Tab 1
sleep 0.3
xdotool key Tab Tab space
sleep 3
if xdotool search --onlyvisible --name '^时间设定$' >/dev/null 2>&1; then
    note "the time-setting dialog did not close; the after-stop figures are not valid"
    echo "stopped 0" >>"$results"
else
    # With the dialog closed the ticker was switched on again: a still window means 00 : 00.
    before=$(snapshot "$timer")
    sleep 2
    [ "$before" = "$(snapshot "$timer")" ] && echo "stopped 1" >>"$results" ||
        echo "stopped 0" >>"$results"
fi
# Two windows after the stop: in the first, Qt may still tidy up after the dialog and the menu
# were drawn (its pixmap cache is trimmed 30 s after first use); the second is the steady state.
measure idle_stopped_first
measure idle_stopped

echo "settings n=$N idle=$IDLE_SECONDS runs=$RUNS" >>"$results"
[ -n "${BENCH_RAW:-}" ] && cp "$results" "$BENCH_RAW"
python3 bench/report.py "$results"
echo
echo "Made by: bash bench/run.sh $N  (IDLE_SECONDS=$IDLE_SECONDS RUNS=$RUNS)"
