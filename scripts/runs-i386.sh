#!/usr/bin/env bash
# Tells whether this machine runs 32-bit x86 (i386) programs, as Wine's 32-bit loader needs. Some
# kernels run none (virtual machines of some kinds, some container sandboxes); Debian's `wine` then
# fails for every program once wine32 is installed. Asks the kernel itself: writes a tiny static
# i386 program that only exits with status 42, and runs it. It needs no i386 package, so it answers
# the same on a pristine machine as on one with wine32 installed.
#
# Usage: runs-i386.sh [FOLDER]
#   The program is written to a new folder under FOLDER (default: a temporary one), and removed.
# Prints one line saying what it found; exits 0 when the machine runs i386 programs, 1 when not.
set -uo pipefail

parent=${1:-${TMPDIR:-/tmp}}
mkdir -p "$parent" || exit 1
folder=$(mktemp -d "$(realpath "$parent")/runs-i386.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
probe=$folder/exit42

{
    # ELF header: 32 bits, little-endian, version 1, System V; an executable (2) for i386 (3),
    # version 1, entry point 0x08048054, one program header at offset 52, no section headers.
    printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00'
    printf '\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'
    # The program header: load the whole file (96 bytes) at 0x08048000, readable and executable.
    printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'
    printf '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'
    # The code at 0x08048054: exit(42) through the i386 system call gate
    # (mov eax, 1; mov ebx, 42; int 0x80).
    printf '\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80'
} >"$probe"
chmod 755 "$probe"

# In a shell of its own, so that the kernel's refusal (or a signal) is that shell's message.
message=$(bash -c '"$1"' probe "$probe" 2>&1)
status=$?
if [ "$status" -eq 42 ]; then
    echo "this machine runs 32-bit (i386) programs"
    exit 0
fi
if [ "$status" -gt 128 ]; then
    why="killed by SIG$(kill -l $((status - 128)) 2>/dev/null || echo "nal $((status - 128))")"
elif [ -n "$message" ]; then
    why=${message##*: } # the shell's message ends with the system's reason
else
    why="exit status $status"
fi
echo "this machine runs no 32-bit (i386) programs (a static i386 program here: $why)"
exit 1
