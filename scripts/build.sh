#!/usr/bin/env bash
# Configures (once) and builds the timer in build/. Under CI, warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
werror=OFF
[ "${CI:-}" = true ] && werror=ON
if [ ! -f build/build.ninja ] || [ "$(cat build/.werror 2>/dev/null)" != "$werror" ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIMER_WERROR="$werror"
    echo "$werror" >build/.werror
fi
cmake --build build
