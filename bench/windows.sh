#!/usr/bin/env bash
# Measures the Windows programs under Wine beside the smallest Win32 window program and prints
# the figures: the size of each .exe, the start-up from exec until the window is mapped and
# drawn (median of RUNS interleaved runs each), and the private memory after 60 s.
#
# Usage: bash bench/windows.sh
#   RUNS           start-up runs of each program, interleaved (12)
#   HOLD_SECONDS   how long each program runs before its memory is read (60)
#   COMPARE        a folder with i686/defence-timer.exe and x86_64/defence-timer.exe of another
#                  build (an earlier commit's), whose start-up is timed too, interleaved (none)
#
# Builds the programs with scripts/windows.sh, and the yardstick and bench/MapWatch.cpp beside
# them in build-bench-windows/. Runs on an Xvfb of its own without a window manager, with a Wine
# prefix of its own whose server is kept running, so each start is a warm one. Never run by the
# tests. Takes about 2 × (RUNS × 2 + HOLD_SECONDS) + 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-12}
HOLD_SECONDS=${HOLD_SECONDS:-60}
out=build-bench-windows

bash scripts/install-deps.sh windows libxcb-damage0-dev g++ pkg-config
bash scripts/windows.sh package >/dev/null
mkdir -p "$out"
# shellcheck disable=SC2046 # pkg-config's flags are words
g++ -O2 -std=c++20 -o "$out/map_watch" bench/MapWatch.cpp $(pkg-config --cflags --libs xcb xcb-damage)
for arch in i686 x86_64; do
    "$arch-w64-mingw32-g++-posix" -std=c++20 -Os -static -s -mwindows \
        -o "$out/smallest-$arch.exe" bench/win32/SmallestWin32.cpp
done

work=$(mktemp -d "$PWD/$out/run.XXXXXX")
xvfb=
stop_all() {
    [ -d "$work/prefix" ] && WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp -noreset 5>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=:$(head -n1 "$work/display")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
wineboot -i >/dev/null 2>&1
wineserver -p || true # stays up between the runs

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
private_kb() { awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s}' "/proc/$1/smaps_rollup"; }
drawn_ms() { sed -n 's/.*drawn_ms=\([0-9.]*\).*/\1/p'; }

printf '%s\n' "machine load=$(cut -d' ' -f1 /proc/loadavg) cores=$(nproc)" \
    "wine=$(wine --version) commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
printf '\n| | i686 (32-bit) | x86_64 (64-bit) | goal |\n|---|---:|---:|---|\n'
sizes=
for arch in i686 x86_64; do
    sizes+=" $(($(stat -c %s "build-windows/$arch/app/win32/defence-timer.exe") / 1024)) KiB |"
done
echo "| defence-timer.exe |$sizes ≤ 1.5 MB |"

# One start-up, timed into the file $work/NAME. Now and then Wine starts a program that shows no
# window within map_watch's 30 s: such a run is counted and left out, not the whole measurement.
time_start() { # NAME PROGRAM
    "$out/map_watch" --hold 300 -- wine "$2" 2>/dev/null | drawn_ms >>"$work/$1" ||
        echo "$1" >>"$work/failed"
}

declare -A program_ms compare_ms smallest_ms private_kb smallest_private_kb failed
for arch in i686 x86_64; do
    program=build-windows/$arch/app/win32/defence-timer.exe
    smallest=$out/smallest-$arch.exe
    timed=(program smallest)
    declare -A path=([program]=$program [smallest]=$smallest)
    if [ -n "${COMPARE:-}" ]; then
        timed+=(compare)
        path[compare]=$COMPARE/$arch/defence-timer.exe
    fi
    for name in "${timed[@]}"; do
        "$out/map_watch" -- wine "${path[$name]}" >/dev/null 2>&1 || true # warm-up
        : >"$work/$name"
    done
    : >"$work/failed"
    for run in $(seq "$RUNS"); do
        # Each in turn first, so no program always starts right after another one.
        for i in "${!timed[@]}"; do
            name=${timed[$(((i + run) % ${#timed[@]}))]}
            time_start "$name" "${path[$name]}"
        done
    done
    program_ms[$arch]=$(median <"$work/program")
    smallest_ms[$arch]=$(median <"$work/smallest")
    [ -n "${COMPARE:-}" ] && compare_ms[$arch]=$(median <"$work/compare")
    failed[$arch]=$(wc -l <"$work/failed")

    # Private memory after HOLD_SECONDS of counting: the resident pages of the program's process
    # that no other process shares (Wine's own libraries are shared with its other processes),
    # as Linux counts them; the smallest program's at the same time. `wine` execs into the program.
    wine "$program" &
    pid=$!
    wine "$smallest" &
    smallest_pid=$!
    sleep "$HOLD_SECONDS"
    private_kb[$arch]=$(private_kb "$pid" 2>/dev/null || echo "ended early")
    smallest_private_kb[$arch]=$(private_kb "$smallest_pid" 2>/dev/null || echo "ended early")
    kill "$pid" "$smallest_pid" 2>/dev/null || true
    wait "$pid" "$smallest_pid" 2>/dev/null || true
done

row() { # label, then a value per architecture
    echo "| $1 | $2 | $3 | ${4:-} |"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
row "start-up to window drawn, median of $RUNS (ms)" "${program_ms[i686]}" "${program_ms[x86_64]}"
row "the smallest Win32 window program (ms)" "${smallest_ms[i686]}" "${smallest_ms[x86_64]}"
row "ratio" "$(ratio "${program_ms[i686]}" "${smallest_ms[i686]}")" \
    "$(ratio "${program_ms[x86_64]}" "${smallest_ms[x86_64]}")" "≤ 1.2"
if [ -n "${COMPARE:-}" ]; then
    row "the build in $COMPARE (ms)" "${compare_ms[i686]}" "${compare_ms[x86_64]}"
    row "its ratio" "$(ratio "${compare_ms[i686]}" "${smallest_ms[i686]}")" \
        "$(ratio "${compare_ms[x86_64]}" "${smallest_ms[x86_64]}")"
fi
row "runs left out (no window within 30 s)" "${failed[i686]}" "${failed[x86_64]}"
row "private memory after ${HOLD_SECONDS} s (KiB)" "${private_kb[i686]}" "${private_kb[x86_64]}"
row "the smallest Win32 window program (KiB)" "${smallest_private_kb[i686]}" \
    "${smallest_private_kb[x86_64]}"
echo
echo "machine load at the end=$(cut -d' ' -f1 /proc/loadavg)"
