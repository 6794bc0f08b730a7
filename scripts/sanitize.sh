#!/usr/bin/env bash
# Builds everything in build-asan/ with AddressSanitizer, LeakSanitizer and UndefinedBehavior-
# Sanitizer, and runs every test there, the end-to-end scenes on real window managers included (the
# X11 code runs only there; a report aborts the program and fails its scene). Exits non-zero when
# a test fails or a sanitizer reports. SANITIZE_SCENES=0 leaves the scenes out, saying so in one
# line: they need nothing installed that the plain build's scenes do not, so the check on a
# pristine machine runs them once, in the plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test

flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
if [ ! -f build-asan/build.ninja ]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
        -DCMAKE_SHARED_LINKER_FLAGS="$flags"
fi

# Set before building too: test discovery runs the test programs at build time.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
cmake --build build-asan
if [ "${SANITIZE_SCENES:-1}" = 0 ]; then
    echo "sanitize: the end-to-end scenes not run in this build (SANITIZE_SCENES=0)"
    ctest --test-dir build-asan --output-on-failure -E '^e2e'
else
    ctest --test-dir build-asan --output-on-failure
fi
