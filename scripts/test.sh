#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
bash scripts/build.sh
# The same suite again with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, then a
# bounded fuzzing run over the entry rules; the plain suite's summary comes last.
bash scripts/sanitize.sh
bash scripts/fuzz.sh
# The Windows programs: cross-built for 32-bit and 64-bit Windows and tested under Wine.
bash scripts/windows.sh
ctest --test-dir build --output-on-failure
