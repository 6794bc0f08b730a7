#!/usr/bin/env bash
# Runs a command as on a machine whose kernel runs no 32-bit x86 programs, on any x86-64 Linux
# machine: builds without-i386.c, whose seccomp filter (kept by every process the command starts,
# inside a chroot too) kills every process that makes an i386 system call. An i386 program then
# ends with SIGSYS on its first system call where such a kernel refuses to start it ("Exec format
# error"): either way, nothing 32-bit runs. Needs gcc; as root, sudo keeps working inside.
#
# Usage: tests/no-i386/run.sh COMMAND [ARG...]
#   bash tests/no-i386/run.sh bash scripts/windows.sh
#   bash tests/no-i386/run.sh bash scripts/check-fresh-machine.sh
set -uo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
if ! gcc -O2 -Wall -Wextra -Werror -o "$tool/without-i386" "$(dirname "$0")/without-i386.c"; then
    echo "no-i386: could not build without-i386.c" >&2
    exit 125
fi
"$tool/without-i386" "$@"
