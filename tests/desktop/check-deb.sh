#!/usr/bin/env bash
# Makes the Debian package with CPack, has lintian judge it (no errors, no warnings), checks what
# it depends on, installs it with apt-get so that
# its dependencies resolve, and starts the installed /usr/bin/defence-timer once on a desktop of
# its own (tests/e2e/run.sh), where its window must come up and count. Afterwards the package is
# removed again, unless it was installed before this ran.
# Usage: check-deb.sh BUILD_DIR
# It changes the system's packages, so it runs only when asked: TIMER_SYSTEM_TESTS=1 in the
# environment, as the test command sets it. Otherwise, and without root, it exits 77 ("skipped").
# Needs cpack, dpkg-deb, lintian, apt-get, and what run.sh needs.
set -uo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if [ "${TIMER_SYSTEM_TESTS:-}" != 1 ]; then
    echo "SKIP: it installs and removes a system package; set TIMER_SYSTEM_TESTS=1 to run it"
    exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi

out=$(mktemp -d /tmp/defence-timer-deb.XXXXXX)
installed_before=$(dpkg-query -W -f='${db:Status-Status}' defence-timer 2>/dev/null || true)
apt_options=(-y -qq --no-install-recommends -o DPkg::Lock::Timeout=120)
cleanup() {
    if [ "$installed_before" != installed ] &&
        [ "$(dpkg-query -W -f='${db:Status-Status}' defence-timer 2>/dev/null)" = installed ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge "${apt_options[@]}" defence-timer \
            >/dev/null 2>&1 || echo "could not remove the package again" >&2
    fi
    rm -rf "$out"
}
trap cleanup EXIT

passed=0
failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() {
    echo "FAIL: $1"
    [ -n "${2:-}" ] && [ -s "$2" ] && sed 's/^/    /' "$2"
    failed=$((failed + 1))
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

if cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 &&
    deb=$(ls "$out"/defence-timer_*.deb 2>/dev/null) && [ -n "$deb" ]; then
    pass "cpack made $(basename "$deb")"
else
    fail "cpack made no package" "$out/cpack.log"
    finish
fi

# What a Debian package carries besides the program: its copyright file, and a binary without
# symbols or debug information whatever the build type.
contents=$out/contents
dpkg-deb -x "$deb" "$contents"
echo "package: $(stat -c %s "$deb") bytes; /usr/bin/defence-timer: $(stat -c %s "$contents/usr/bin/defence-timer") bytes"
if head -n1 "$contents/usr/share/doc/defence-timer/copyright" 2>/dev/null |
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$'; then
    pass "carries /usr/share/doc/defence-timer/copyright"
else
    fail "carries no machine-readable /usr/share/doc/defence-timer/copyright"
fi
if readelf -S --wide "$contents/usr/bin/defence-timer" >"$out/sections" 2>&1 &&
    ! grep -qE ' \.(symtab|debug_[a-z]+) ' "$out/sections"; then
    pass "/usr/bin/defence-timer is stripped"
else
    fail "/usr/bin/defence-timer has symbols or debug information" "$out/sections"
fi

# Debian's own judge of a package: errors and warnings fail; what it only notes is shown.
lintian --fail-on error,warning --display-info "$deb" >"$out/lintian.log" 2>&1
status=$?
sed -i '/^running with root privileges is not recommended!$/d' "$out/lintian.log"
if [ "$status" -eq 0 ]; then
    pass "lintian: no errors, no warnings"
    sed 's/^/    /' "$out/lintian.log"
else
    fail "lintian (status $status)" "$out/lintian.log"
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for wanted in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    if [[ ", $depends," =~ ,\ $wanted[\ ,] ]]; then
        pass "depends on $wanted"
    else
        fail "does not depend on $wanted"
    fi
done
if [[ $depends =~ fonts-(arphic-uming|noto-cjk) ]]; then
    pass "depends on a font with Chinese characters"
else
    fail "depends on no font with Chinese characters"
fi

if DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" "$deb" \
    >"$out/apt.log" 2>&1; then
    pass "apt-get installs it with its dependencies"
else
    fail "apt-get could not install it" "$out/apt.log"
    finish
fi
if [ "$(dpkg -S /usr/bin/defence-timer 2>/dev/null | cut -d: -f1)" = defence-timer ]; then
    pass "/usr/bin/defence-timer comes from the package"
else
    fail "/usr/bin/defence-timer does not come from the package"
fi

if E2E_TESTS=test_countdown_window.CountdownWindowTest.test_appears_above_with_eight_minutes_then_counts_down_once_a_second \
    bash "$here/../e2e/run.sh" /usr/bin/defence-timer >"$out/run.log" 2>&1; then
    pass "the installed program shows its window on a desktop and counts down"
else
    fail "the installed program did not come up on a desktop" "$out/run.log"
fi

finish
