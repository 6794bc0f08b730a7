#!/usr/bin/env bash
# Starts the timer with no display at all and checks that it says so in one line on stderr and
# exits with status 1, rather than aborting inside the toolkit.
# Usage: check-no-display.sh PROGRAM
set -uo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 PROGRAM" >&2
    exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    timeout 20 "$1" >"$out/stdout" 2>"$out/stderr" </dev/null || status=$?

passed=0
failed=0
check() { # description, then a command that must succeed
    local what=$1
    shift
    if "$@"; then
        echo "PASS: $what"
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}
check "exit status is 1 (was $status)" test "$status" -eq 1
check "exactly one line on stderr" test "$(wc -l <"$out/stderr")" -eq 1
check "stderr says 'no display found' and what to set" \
    grep -q 'no display found.*DISPLAY' "$out/stderr"
check "nothing on stdout" test ! -s "$out/stdout"
if [ "$failed" -ne 0 ]; then
    echo "stderr was:"
    sed 's/^/    /' "$out/stderr"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
