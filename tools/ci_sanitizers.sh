#!/usr/bin/env bash
# The sanitizer lane of CI. The whole project is built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and the whole suite runs there, the replay of every
# fuzz corpus included; then, when clang and libFuzzer are present, the fuzz targets are built as
# fuzzers in build-fuzz/ and replay their corpus once more (tools/fuzz.sh --replay).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
start=$(date +%s)
dir=build-asan
if [ ! -f "$dir/build.ninja" ]; then
  # -O1 with line tables only: readable stacks at a fraction of the memory and time of full debug.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLMR_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"
fi
cmake --build "$dir"
source tools/sanitizer_env.sh
jobs=$(nproc 2>/dev/null || echo 4)
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 -LE xvfb
# The display tests: Mesa's GL driver keeps the state of its first context in its own globals and
# is unloaded with the display, after which the leak checker can neither reach that state nor name
# the code that made it. Loaded from the start, the driver stays mapped: its memory stays
# reachable, and every leak of ours is still reported.
driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -1 || true)
if [ -n "$driver" ]; then
  LD_PRELOAD="$driver" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 -L xvfb
else
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 -L xvfb
fi
echo "[ci] sanitizer build and suite: $(($(date +%s) - start)) s"
tools/fuzz.sh --replay
echo "[ci] sanitizer lane: $(($(date +%s) - start)) s"
