#!/usr/bin/env bash
# The Windows programs, made on Linux: cross-builds defence-timer.exe for 32-bit Windows (i686,
# the one to hand out) and 64-bit Windows (x86_64) with MinGW-w64, runs their tests under Wine
# on a private X server with openbox, and makes a zip of each and an installer.
#
# Usage: windows.sh [all|test|package]
#   all (default): build, test and package;  test: build and test;  package: build and package.
# Everything goes to build-windows/: i686/ and x86_64/ (the builds), dist/ (what is handed out).
# Under CI (CI=true) warnings are errors. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
case "$what" in
all | test | package) ;;
*) echo "usage: $0 [all|test|package]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh windows

out=build-windows
archs=(i686 x86_64)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

for arch in "${archs[@]}"; do
    dir=$out/$arch
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.werror" 2>/dev/null)" != "$werror" ]; then
        cmake -S . -B "$dir" -G Ninja --toolchain "cmake/mingw-$arch.cmake" \
            -DCMAKE_BUILD_TYPE=MinSizeRel -DTIMER_WERROR="$werror"
        echo "$werror" >"$dir/.werror"
    fi
    cmake --build "$dir"
done

if [ "$what" != package ]; then
    # Both builds' tests in one Wine session; each suite's summary is shown, and everything a
    # failing one printed.
    # shellcheck disable=SC2016 # expanded by the inner shell
    bash tests/win32/session.sh "$out" bash -c '
        status=0
        for dir in "$@"; do
            log=$dir/wine-tests.log
            echo "== Windows tests, $(basename "$dir"), under Wine"
            ctest --test-dir "$dir" -V >"$log" 2>&1 || status=1
            grep -E "^[0-9]+: (\[(==========|  PASSED  |  FAILED  )\]|Ran [0-9]+ tests|OK|FAILED)|Test +#|tests passed" "$log"
        done
        if [ "$status" -ne 0 ]; then
            for dir in "$@"; do
                echo "== everything the $(basename "$dir") tests printed:"
                cat "$dir/wine-tests.log"
            done
        fi
        exit "$status"' windows-tests "${archs[@]/#/$out/}"
fi

if [ "$what" != test ]; then
    for arch in "${archs[@]}"; do
        cmake --build "$out/$arch" --target windows-package
    done
fi
