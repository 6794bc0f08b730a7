#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh test
# Root running this in somebody else's checkout leaves the build folders to them.
trap 'bash scripts/give-back-builds.sh build build-asan build-fuzz build-windows' EXIT
# The same suite again with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, then a
# bounded fuzzing run over the entry rules.
bash scripts/sanitize.sh
bash scripts/fuzz.sh
# The Windows programs: cross-built for 32-bit and 64-bit Windows and tested under Wine.
bash scripts/windows.sh

# The two commands on a pristine Debian 12 (slow: it installs and builds everything there once
# more). It needs root; TIMER_FRESH_CHECK=0 leaves it out, as the test command inside it does.
fresh=0
if [ "${TIMER_FRESH_CHECK:-1}" = 0 ]; then
    echo "fresh-machine: not run (TIMER_FRESH_CHECK=0)"
elif [ "$(id -u)" -ne 0 ]; then
    echo "fresh-machine: not run (it needs root)"
else
    bash scripts/check-fresh-machine.sh || fresh=$?
fi

# The plain suite's summary comes last; it includes the tests that install a system package.
TIMER_SYSTEM_TESTS=1 ctest --test-dir build --output-on-failure
if [ "$fresh" -ne 0 ]; then
    echo "fresh-machine: FAILED (see its lines above)" >&2
    exit 1
fi
