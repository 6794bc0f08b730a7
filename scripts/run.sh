#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts the timer on this desktop.
# Run it as the desktop's user (missing packages are installed through sudo) or as root alike.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
bash scripts/build.sh run
bash scripts/give-back-builds.sh build
# Root reached through sudo from a desktop session starts the window as that session's user,
# whose X authority it is (root's own home has none for it).
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    exec runuser -u "$SUDO_USER" -- ./build/app/defence-timer "$@"
fi
exec ./build/app/defence-timer "$@"
