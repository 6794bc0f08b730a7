#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero when any test fails.
# Each stage says how long it took as it ends, and all of them once more at the very end.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
stages=()
# stage NAME COMMAND...: runs one stage and notes its time and outcome.
stage() {
    local name=$1 begun=$SECONDS status=0 outcome
    shift
    echo "== stage $name"
    "$@" || status=$?
    outcome=passed
    [ "$status" -eq 0 ] || outcome="FAILED (status $status)"
    stages+=("$(printf '%-15s %6d s  %s' "$name" $((SECONDS - begun)) "$outcome")")
    echo "== stage $name: $outcome in $((SECONDS - begun)) s"
    return "$status"
}
# Root running this in somebody else's checkout leaves the build folders to them.
finish() {
    bash scripts/give-back-builds.sh build build-asan build-fuzz build-windows || true
    echo "== stages of the test command (stage, seconds, outcome):"
    printf '   %s\n' "${stages[@]}"
    printf '   %-15s %6d s\n' total $((SECONDS - started))
}
trap finish EXIT

stage install-deps bash scripts/install-deps.sh test
stage build bash scripts/build.sh test
# The same suite again with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer (the
# end-to-end scenes under every window manager included), then a bounded fuzzing run over the
# entry rules.
stage sanitize bash scripts/sanitize.sh
stage fuzz bash scripts/fuzz.sh
# The Windows programs: cross-built for 32-bit and 64-bit Windows and tested under Wine.
stage windows bash scripts/windows.sh
# The Windows step's path for machines whose kernel runs no 32-bit programs, tried here.
stage no-i386 bash tests/no-i386/check.sh build-windows

# The two commands on a pristine Debian 12 (slow: it installs and builds everything there once
# more). It needs root; TIMER_FRESH_CHECK=0 leaves it out, as the test command inside it does.
fresh=0
if [ "${TIMER_FRESH_CHECK:-1}" = 0 ]; then
    echo "fresh-machine: not run (TIMER_FRESH_CHECK=0)"
elif [ "$(id -u)" -ne 0 ]; then
    echo "fresh-machine: not run (it needs root)"
else
    stage fresh-machine bash scripts/check-fresh-machine.sh || fresh=$?
fi

# The plain suite's summary comes last; it includes the tests that install a system package.
# ctest shows nothing of a skipped test: the line each skipped Wayland scene says of what it left
# out, and why, is shown after it.
plain_suite() {
    local status=0
    env TIMER_SYSTEM_TESTS=1 ctest --test-dir build --output-on-failure "$@" || status=$?
    grep -h -E '^wayland-[a-z]+: skipped: ' build/Testing/Temporary/LastTest.log 2>/dev/null || true
    return "$status"
}
stage ctest plain_suite
if [ "$fresh" -ne 0 ]; then
    echo "fresh-machine: FAILED (see its lines above)" >&2
    exit 1
fi
