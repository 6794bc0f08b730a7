#!/usr/bin/env bash
# Configures and builds the timer in build/, as a release build (optimised, no debug information).
# Usage: build.sh [run|test]
#   run: only the program (a folder configured here first gets no tests); test (the default):
#   the program and every test.
# Under CI, warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-test}
case $mode in
run | test) ;;
*) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
werror=OFF
[ "${CI:-}" = true ] && werror=ON

# Only the settings that differ from the folder's cache are passed, so an unchanged folder is not
# configured again.
cache=build/CMakeCache.txt
has() { [ -f "$cache" ] && grep -qx "$1" "$cache"; }
settings=()
[ -f build/build.ninja ] || settings+=(-G Ninja)
has 'CMAKE_BUILD_TYPE:STRING=Release' || settings+=(-DCMAKE_BUILD_TYPE=Release)
has "TIMER_WERROR:BOOL=$werror" || settings+=(-DTIMER_WERROR="$werror")
if [ "$mode" = test ]; then
    has 'BUILD_TESTING:BOOL=ON' || settings+=(-DBUILD_TESTING=ON)
elif [ ! -f "$cache" ]; then
    settings+=(-DBUILD_TESTING=OFF)
fi
if [ ${#settings[@]} -gt 0 ]; then
    cmake -S . -B build "${settings[@]}"
fi

if [ "$mode" = run ]; then
    cmake --build build --target defence-timer
else
    cmake --build build
fi
