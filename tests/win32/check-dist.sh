#!/usr/bin/env bash
# What is handed out, checked as files, without running any of it: both programs and the
# installer are Windows GUI programs for their processor that Windows 7 loads (a subsystem version
# of at most 6.1) and import only DLLs that every Windows from 7 on has, none that would have to
# be shipped beside them; the installer, read with 7-Zip (which reads NSIS installers), carries
# exactly these two programs, byte for byte, and its uninstaller.
#
# Usage: check-dist.sh EXE32 EXE64 SETUP
# Needs file, objdump for both Windows targets (MinGW-w64's binutils) and 7zz (Debian's 7zip).
set -uo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 EXE32 EXE64 SETUP" >&2
    exit 2
fi
exe32=$1 exe64=$2 setup=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/log

passed=0
failed=0
pass() { echo "PASS: $1"; passed=$((passed + 1)); }
fail() {
    echo "FAIL: $1"
    [ -s "$log" ] && sed 's/^/    /' "$log"
    failed=$((failed + 1))
}

# The DLLs in System32 of every Windows from 7 SP1 on that a desktop program like this may import.
system_dlls=(advapi32 comctl32 comdlg32 dwmapi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 shell32
             shlwapi user32 uxtheme version winmm ws2_32)

# check_pe WHAT FILE OBJDUMP MAGIC FILE-KIND: the PE kind (PE32 010b, PE32+ 020b), the GUI
# subsystem and its version, and the DLLs the file imports.
check_pe() {
    local what=$1 file=$2 objdump=$3 magic=$4 kind=$5 headers major minor dlls dll foreign=()
    if [ ! -f "$file" ]; then
        : >"$log"
        fail "$what: no $file"
        return
    fi
    "$objdump" -p "$file" >"$work/headers" 2>"$log"
    headers=$work/headers
    major=$(sed -n 's/^MajorSubsystemVersion[[:space:]]*//p' "$headers")
    minor=$(sed -n 's/^MinorSubsystemVersion[[:space:]]*//p' "$headers")
    if file -b "$file" | grep -q "^$kind" &&
        grep -qE "^Magic[[:space:]]+${magic}[[:space:]]" "$headers" &&
        grep -qE '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' "$headers"; then
        pass "$what: $kind"
    else
        { file -b "$file"; grep -E '^(Magic|Subsystem)' "$headers"; } >>"$log"
        fail "$what: not $kind"
    fi
    : >"$log"
    # Windows loads an image whose subsystem version is from 3.10 up to its own (6.1 for 7).
    if [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] &&
        [ $((major * 100 + minor)) -ge 310 ] && [ $((major * 100 + minor)) -le 601 ]; then
        pass "$what: subsystem version $major.$minor, which Windows 7 loads"
    else
        fail "$what: subsystem version ${major:-?}.${minor:-?}, which Windows 7 does not load"
    fi
    dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' "$headers" | tr '[:upper:]' '[:lower:]' | sort -u)
    for dll in $dlls; do
        [[ " ${system_dlls[*]} " == *" ${dll%.dll} "* ]] || foreign+=("$dll")
    done
    if [ -z "$dlls" ]; then
        fail "$what: no imports found"
    elif [ ${#foreign[@]} -eq 0 ]; then
        pass "$what: imports only system DLLs (${dlls//$'\n'/, })"
    else
        fail "$what: imports DLLs that Windows does not have: ${foreign[*]}"
    fi
}

check_pe "32-bit program" "$exe32" i686-w64-mingw32-objdump 010b "PE32 executable (GUI) Intel 80386"
check_pe "64-bit program" "$exe64" x86_64-w64-mingw32-objdump 020b "PE32+ executable (GUI) x86-64"
check_pe "installer" "$setup" i686-w64-mingw32-objdump 010b "PE32 executable (GUI) Intel 80386"

# The installer's contents, as 7-Zip reads them: both programs as built, and the uninstaller.
if 7zz l "$setup" >"$work/listing" 2>"$log" && grep -qx 'Type = Nsis' "$work/listing" &&
    7zz x -bso0 -bsp0 -aou -o"$work/contents" "$setup" >>"$log" 2>&1; then
    listing=$(sed -n '/^-----/,/^-----/p' "$work/listing" | grep -v '^-----' | awk '{print $NF}' |
        sort | tr '\n' ' ')
    pass "installer: 7-Zip lists ${listing% }"
    : >"$log"
    for pair in "32-bit:$exe32" "64-bit:$exe64"; do
        found=
        for f in "$work/contents"/defence-timer*.exe; do
            [ -f "$f" ] && cmp -s "$f" "${pair#*:}" && found=$f
        done
        if [ -n "$found" ]; then
            pass "installer: carries the ${pair%%:*} program as built"
        else
            fail "installer: does not carry the ${pair%%:*} program as built"
        fi
    done
    if [ -f "$work/contents/uninstall.exe" ]; then
        pass "installer: carries its uninstaller"
    else
        fail "installer: carries no uninstaller"
    fi
else
    cat "$work/listing" >>"$log" 2>/dev/null
    fail "installer: 7-Zip cannot read it as an NSIS installer"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
