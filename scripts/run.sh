#!/usr/bin/env bash
# Installs what is missing, builds, and starts the timer on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
bash scripts/build.sh
exec ./build/app/defence-timer "$@"
