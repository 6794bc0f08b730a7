#!/usr/bin/env bash
# Installs a build into a scratch directory and checks the files that make the timer a
# desktop application: where they land, that they validate, and that the icon is right.
# Usage: check-install.sh BUILD_DIR
# Needs: cmake, python3, desktop-file-validate (desktop-file-utils), appstreamcli (appstream).
set -uo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
build=$1
app_id=io.github.defencetimer.DefenceTimer

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
log=$stage/log
root=$stage/root

passed=0
failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() {
    echo "FAIL: $1"
    [ -s "$log" ] && sed 's/^/    /' "$log"
    failed=$((failed + 1))
}
finish() {
    echo "$passed passed, $failed failed"
    if [ "$failed" -eq 0 ]; then exit 0; else exit 1; fi
}

if DESTDIR=$root cmake --install "$build" --prefix /usr >"$log" 2>&1; then
    pass "cmake --install into a scratch DESTDIR"
else
    fail "cmake --install into a scratch DESTDIR"
    finish
fi
: >"$log"

binary=$root/usr/bin/defence-timer
desktop=$root/usr/share/applications/$app_id.desktop
icon=$root/usr/share/icons/hicolor/128x128/apps/$app_id.png
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
copyright=$root/usr/share/doc/defence-timer/copyright

if [ -f "$binary" ] && [ -x "$binary" ]; then
    pass "executable installed: /usr/bin/defence-timer"
else
    fail "executable missing or not executable: /usr/bin/defence-timer"
fi
for f in "$desktop" "$icon" "$metainfo" "$copyright"; do
    if [ -f "$f" ]; then
        pass "installed: ${f#"$root"}"
    else
        fail "missing: ${f#"$root"}"
    fi
done

if [ -f "$desktop" ]; then
    # desktop-file-validate exits 0 on warnings, so any output at all counts as a failure.
    if desktop-file-validate "$desktop" >"$log" 2>&1 && [ ! -s "$log" ]; then
        pass "desktop-file-validate: no errors, no warnings"
    else
        fail "desktop-file-validate"
    fi
    : >"$log"
fi

if [ -f "$metainfo" ]; then
    if appstreamcli validate --no-net "$metainfo" >"$log" 2>&1 && ! grep -q '^[EW]:' "$log"; then
        pass "appstreamcli validate --no-net: no errors, no warnings"
    else
        fail "appstreamcli validate --no-net"
    fi
    : >"$log"
fi

# Debian's machine-readable copyright, with the licence the metainfo names, in full.
if [ -f "$copyright" ]; then
    if head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
        grep -qx 'License: Expat' "$copyright" &&
        grep -q '^ THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" &&
        ! grep -q '^$' <(sed -n '/^License:/,$p' "$copyright") &&
        grep -q '<project_license>MIT</project_license>' "$metainfo"; then
        pass "copyright: machine-readable, the MIT (Expat) licence the metainfo names, in full"
    else
        sed 's/^/    /' "$copyright" >"$log"
        fail "copyright is not Debian's machine-readable form with the Expat licence"
    fi
    : >"$log"
fi

# A release build installs a binary without symbols or debug information.
if grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$build/CMakeCache.txt" && [ -f "$binary" ]; then
    if readelf -S --wide "$binary" >"$log" 2>&1 && ! grep -qE ' \.(symtab|debug_[a-z]+) ' "$log"; then
        pass "release build: the installed binary has no symbols or debug information ($(stat -c %s "$binary") bytes)"
    else
        grep -E ' \.(symtab|debug_[a-z]+) ' "$log" >"$log.sections"
        mv "$log.sections" "$log"
        fail "release build: the installed binary still has symbols or debug information"
    fi
    : >"$log"
fi

if [ -f "$icon" ]; then
    if python3 - "$icon" >"$log" 2>&1 <<'PY'
import struct, sys
with open(sys.argv[1], "rb") as f:
    head = f.read(33)
if len(head) < 33 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
    sys.exit("not a PNG file")
width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
problems = []
if (width, height) != (128, 128):
    problems.append(f"size is {width}x{height}, not 128x128")
if colour != 6:
    problems.append(f"colour type is {colour}, not 6 (RGBA)")
if depth != 8:
    problems.append(f"bit depth is {depth}, not 8")
if problems:
    sys.exit("; ".join(problems))
PY
    then
        pass "icon is a 128x128 RGBA PNG, 8 bits per channel"
    else
        fail "icon is not a 128x128 RGBA PNG, 8 bits per channel"
    fi
    : >"$log"
fi

finish
