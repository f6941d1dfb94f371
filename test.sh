#!/usr/bin/env bash
# Sets up, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup.sh
mkdir -p build && touch build/.preparado
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
jobs=$(nproc 2>/dev/null || echo 4)
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 900 "$@"
