#!/usr/bin/env bash
# CI's web block: the web build (libraries cached in ~/.cache/lumarest-web between runs) and its
# browser tests. The desktop build (build/) must exist already: the test against the game server
# runs the desktop server.
set -euo pipefail
cd "$(dirname "$0")/../.."
t0=$(date +%s)
bash tools/web/build.sh
echo "[web] build took $(( $(date +%s) - t0 )) s"
/usr/bin/python3 tests/web/run.py --web build-web/web --desktop build
