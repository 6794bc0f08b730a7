#!/usr/bin/env bash
# Installs a build into a scratch directory and checks the files that make the timer a
# desktop application: where they land, that they validate, and that the icon is right.
# Usage: check-install.sh BUILD_DIR
# Needs: cmake, python3, desktop-file-validate (desktop-file-utils), appstreamcli (appstream),
# man and lexgrog (man-db), dpkg-parsechangelog (dpkg-dev).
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
changelog=$root/usr/share/doc/defence-timer/changelog.gz
manual=$root/usr/share/man/man1/defence-timer.1.gz

if [ -f "$binary" ] && [ -x "$binary" ]; then
    pass "executable installed: /usr/bin/defence-timer"
else
    fail "executable missing or not executable: /usr/bin/defence-timer"
fi
for f in "$desktop" "$icon" "$metainfo" "$copyright" "$changelog" "$manual"; do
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

# Compressed as Debian installs them: whole, at most, and without the name or time of the file
# they were made from (the same text always gives the same bytes).
for f in "$changelog" "$manual"; do
    [ -f "$f" ] || continue
    # The header's flags (no name, no comment) and time stamp (none), and the extra flags (2: at most).
    header=$(od -An -tx1 -N9 "$f" | tr -d ' \n')
    if gzip -t "$f" 2>"$log" && [ "$header" = 1f8b08000000000002 ]; then
        pass "${f#"$root"}: gzip at most, without a name or time stamp"
    else
        echo "header: $header" >>"$log"
        fail "${f#"$root"}: not gzip at most without a name or time stamp"
    fi
    : >"$log"
done

# The manual page renders without a complaint (as lintian renders it), and names the program in
# its NAME section, which whatis and apropos read.
if [ -f "$manual" ]; then
    if LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>"$log" >/dev/null &&
        [ ! -s "$log" ] && lexgrog "$manual" >"$log" 2>&1 &&
        grep -q ': "defence-timer - .' "$log"; then
        sections=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$manual" 2>/dev/null | grep -E '^[A-Z][A-Z ]+$' | tr '\n' ',')
        if [[ $sections == NAME,SYNOPSIS,DESCRIPTION,*"EXIT STATUS,"* ]]; then
            pass "manual page: renders without warnings; $(tr -d '"' <"$log" | cut -d: -f2- | sed "s/^ *//")"
        else
            echo "sections: $sections" >"$log"
            fail "manual page: not the sections NAME, SYNOPSIS, DESCRIPTION ... EXIT STATUS"
        fi
    else
        fail "manual page: warnings when rendered, or no NAME line naming defence-timer"
    fi
    : >"$log"
fi

# The changelog is Debian's form, its latest entry for this build's version.
if [ -f "$changelog" ]; then
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    if entry=$(dpkg-parsechangelog -l "$changelog" -S Version 2>"$log") && [ -n "$version" ] &&
        [ "$entry" = "$version" ] && dpkg-parsechangelog -l "$changelog" -S Date >/dev/null 2>>"$log" &&
        [ ! -s "$log" ]; then
        pass "changelog: Debian's form, latest entry for version $version"
    else
        echo "the project's version: ${version:-none}; the changelog's: ${entry:-none}" >>"$log"
        fail "changelog: not Debian's form with an entry for the project's version"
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
