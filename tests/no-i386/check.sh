#!/usr/bin/env bash
# A quick check, on whatever machine runs it, of the Windows step's path for a machine whose
# kernel runs no 32-bit programs: under tests/no-i386/run.sh scripts/runs-i386.sh must say that
# the machine runs none, Debian's own `wine` fails there as it does on such a machine (where
# wine32 is installed), and a Wine session started there (tests/win32/session.sh, finding out
# for itself) runs a 64-bit Windows test program. Outside the filter, the answer must agree with
# the machine's own i386 loader, where one is installed.
#
# Usage: check.sh [BUILD-WINDOWS]
#   BUILD-WINDOWS: scripts/windows.sh's folder (default build-windows); the Wine part is left out,
#   with a line saying so, when its x86_64 build has no tests.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 2
out=${1:-build-windows}
without=(bash tests/no-i386/run.sh)

passed=0
failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() {
    echo "FAIL: $1"
    [ -n "${2:-}" ] && [ -s "$2" ] && sed 's/^/    /' "$2"
    failed=$((failed + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# This machine, as it is.
if here=$(bash scripts/runs-i386.sh); then runs=yes; else runs=no; fi
echo "as it is, $here"
if [ -x /lib/ld-linux.so.2 ]; then
    # In a command substitution, so that the shell does not report a loader killed by a signal.
    if _=$(/lib/ld-linux.so.2 --version 2>&1); then loader=yes; else loader=no; fi
    if [ "$loader" = "$runs" ]; then
        pass "the answer agrees with the installed i386 loader, /lib/ld-linux.so.2"
    else
        fail "the answer ($runs) disagrees with the installed i386 loader ($loader)"
    fi
fi

# As on a kernel that runs no 32-bit programs.
"${without[@]}" bash scripts/runs-i386.sh >"$work/answer" 2>&1
status=$?
if [ "$status" -eq 1 ] && grep -q 'runs no 32-bit' "$work/answer"; then
    pass "under the filter: $(cat "$work/answer")"
else
    fail "under the filter, scripts/runs-i386.sh ended with status $status" "$work/answer"
fi
if [ -x /usr/lib/wine/wine ]; then
    if "${without[@]}" env WINEDEBUG=-all wine --version >"$work/wine" 2>&1; then
        fail "under the filter, Debian's wine (with wine32 installed) still runs" "$work/wine"
    else
        pass "under the filter, Debian's wine fails as on such a machine (wine32 is installed)"
    fi
fi

if [ -f "$out/x86_64/tests/win32/CTestTestfile.cmake" ]; then
    # shellcheck disable=SC2016 # expanded by the inner shell
    if "${without[@]}" env -u TIMER_RUNS_I386 bash tests/win32/session.sh "$out" bash -c '
        ctest --test-dir "$1" -R "^(countdown|ticker)$" --output-on-failure' session \
        "$out/x86_64" >"$work/session" 2>&1 &&
        grep -q "64-bit programs only" "$work/session" && grep -q "100% tests passed" "$work/session"; then
        pass "under the filter, a Wine session runs the 64-bit rules' and ticker's tests ($(grep -o 'prefix ready in [0-9]* ms' "$work/session"))"
    else
        fail "under the filter, a Wine session did not run the 64-bit tests" "$work/session"
    fi
else
    echo "the Wine session under the filter was not tried: $out/x86_64 has no Windows tests built"
fi

echo "no-i386: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
