#!/usr/bin/env bash
# Sets up when needed, builds into build/ and starts the program.
#   ./run.sh              the client
#   ./run.sh --servidor   the game server (see README for its options)
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f build/.preparado ] || [ tools/setup.sh -nt build/.preparado ]; then
  bash tools/setup.sh
  mkdir -p build && touch build/.preparado
fi
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target lumarest lumarest-cuentas assets
exec ./build/lumarest "$@"
