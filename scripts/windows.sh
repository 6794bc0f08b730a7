#!/usr/bin/env bash
# The Windows programs, made on Linux: cross-builds defence-timer.exe for 32-bit Windows (i686,
# the one to hand out) and 64-bit Windows (x86_64) with MinGW-w64, runs their tests under Wine
# on a private X server with openbox, and makes a zip of each and an installer.
#
# Usage: windows.sh [package]
#   with no argument: build, package, check what is handed out as files, and test (the programs
#   and the installer) under Wine; package: build and package only.
# Everything goes to build-windows/: i686/ and x86_64/ (the builds), dist/ (what is handed out).
# Under CI (CI=true) warnings are errors. Exits non-zero when anything fails.
#
# On a machine whose kernel runs no 32-bit programs, Wine runs only 64-bit ones: there the 64-bit
# program's tests run with Wine's 64-bit loader, the 32-bit program and the installer (a 32-bit
# program too) are built and checked as files only, and one line at the end says so. wine32 is
# not installed there: it could not run, and it brings a hundred i386 packages or more.
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-all}
case "$what" in
all | package) ;;
*) echo "usage: $0 [package]" >&2; exit 2 ;;
esac

out=build-windows
mkdir -p "$out"
# Found out once, here; the package list and the Wine session take it from TIMER_RUNS_I386.
if i386=$(bash scripts/runs-i386.sh "$out"); then
    export TIMER_RUNS_I386=yes
else
    export TIMER_RUNS_I386=no
fi
echo "windows: $i386"

bash scripts/install-deps.sh windows

archs=(i686 x86_64)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

for arch in "${archs[@]}"; do
    dir=$out/$arch
    # Wine is named, not found: ctest looks it up when a test runs, so that the Wine session
    # decides which `wine` runs the tests.
    if [ ! -f "$dir/build.ninja" ] || [ "$(cat "$dir/.werror" 2>/dev/null)" != "$werror" ] ||
        ! grep -qx 'WINE_PROGRAM:STRING=wine' "$dir/CMakeCache.txt"; then
        cmake -S . -B "$dir" -G Ninja --toolchain "cmake/mingw-$arch.cmake" \
            -DCMAKE_BUILD_TYPE=MinSizeRel -DTIMER_WERROR="$werror" -DWINE_PROGRAM:STRING=wine
        echo "$werror" >"$dir/.werror"
    fi
    cmake --build "$dir"
done

# What is handed out: a zip of each program, and one installer that puts in the 64-bit
# program on 64-bit Windows and the 32-bit one elsewhere.
version=$(sed -n 's/^project(defence-timer VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist=$out/dist
rm -rf "$dist"
mkdir -p "$dist"
for arch in "${archs[@]}"; do
    bits=32
    [ "$arch" = x86_64 ] && bits=64
    folder=$dist/defence-timer-$version-win$bits
    mkdir -p "$folder"
    cp "$out/$arch/app/win32/defence-timer.exe" "$folder/"
    (cd "$dist" && zip -q -X -r "defence-timer-$version-win$bits.zip" "$(basename "$folder")")
done
makensis -V2 -DVERSION="$version" \
    -DEXE32="$PWD/$dist/defence-timer-$version-win32/defence-timer.exe" \
    -DEXE64="$PWD/$dist/defence-timer-$version-win64/defence-timer.exe" \
    -DICON="$PWD/$out/i686/app/win32/defence-timer.ico" \
    -DOUTFILE="$PWD/$dist/defence-timer-$version-setup.exe" app/win32/installer.nsi
echo "Windows programs in $dist:"
ls -l "$dist"/*.zip "$dist"/*.exe

if [ "$what" != package ]; then
    exe32=$dist/defence-timer-$version-win32/defence-timer.exe
    exe64=$dist/defence-timer-$version-win64/defence-timer.exe
    setup=$dist/defence-timer-$version-setup.exe
    status=0
    # Without running them: what Windows 7 looks at before it runs a program, and what the
    # installer carries.
    echo "== what is handed out, checked as files"
    bash tests/win32/check-dist.sh "$exe32" "$exe64" "$setup" || status=1

    # Both builds' tests and the installer in one Wine session (only the 64-bit build's where the
    # machine runs no 32-bit programs); each suite's summary is shown, and everything the suites
    # printed when one failed.
    tested=("$out/x86_64")
    run_setup=
    if [ "$TIMER_RUNS_I386" = yes ]; then
        tested=("$out/i686" "$out/x86_64")
        run_setup=$PWD/$setup
    fi
    # shellcheck disable=SC2016 # expanded by the inner shell
    run_setup=$run_setup bash tests/win32/session.sh "$out" bash -c '
        status=0
        for dir in "$@"; do
            log=$dir/wine-tests.log
            echo "== Windows tests, $(basename "$dir"), under Wine"
            ctest --test-dir "$dir" -V >"$log" 2>&1 || status=1
            grep -E "^[0-9]+: (\[(==========|  PASSED  |  FAILED  )\]|Ran [0-9]+ tests|OK|FAILED)|Test +#|tests passed" "$log"
        done
        if [ -n "$run_setup" ]; then
            echo "== the installer, under Wine"
            bash tests/win32/check-installer.sh "$run_setup" || status=1
        fi
        if [ "$status" -ne 0 ]; then
            for dir in "$@"; do
                echo "== everything the $(basename "$dir") tests printed:"
                cat "$dir/wine-tests.log"
            done
        fi
        exit "$status"' windows-tests "${tested[@]}" || status=1

    if [ "$TIMER_RUNS_I386" = no ]; then
        echo "windows: not run: the 32-bit program's tests and the installer under Wine, as ${i386}; both were checked as files instead"
    fi
    exit "$status"
fi
