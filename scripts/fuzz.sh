#!/usr/bin/env bash
# Builds the libFuzzer target over the time-entry rules with clang in build-fuzz/ and runs it for
# FUZZ_SECONDS (default 60) from a fresh copy of fuzz/corpus. Exits non-zero when it crashes;
# the crashing input is left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
    echo "FUZZ_SECONDS must be a whole number of seconds above 0, not '$seconds'" >&2
    exit 2
fi

bash scripts/install-deps.sh run clang libclang-rt-14-dev

if [ ! -f build-fuzz/build.ninja ]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DTIMER_FUZZ=ON
fi
cmake --build build-fuzz --target entry_rules_fuzzer

rm -rf build-fuzz/corpus build-fuzz/artifacts
cp -r fuzz/corpus build-fuzz/corpus
mkdir -p build-fuzz/artifacts
status=0
build-fuzz/fuzz/entry_rules_fuzzer -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix=build-fuzz/artifacts/ build-fuzz/corpus || status=$?
if [ "$status" -eq 0 ]; then
    echo "fuzz: 1 passed, 0 failed"
else
    echo "fuzz: crash inputs in build-fuzz/artifacts/: $(ls build-fuzz/artifacts)" >&2
    echo "fuzz: 0 passed, 1 failed"
fi
exit "$status"
