#!/usr/bin/env bash
# Recompiles the ink stories in data/historias/ (*.ink -> *.json) with the ink compiler of the npm
# package "inkjs". The compiled JSON is committed; the build never runs this.
#
#   tools/historias/compilar.sh              every story
#   tools/historias/compilar.sh tutorial     one story
#
# The compiler is installed once into tools/historias/node_modules/ (ignored by git); set
# INKJS_COMPILER to use one that is already installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
dir="$root/data/historias"
inkc="${INKJS_COMPILER:-$here/node_modules/.bin/inkjs-compiler}"

if [[ ! -x "$inkc" ]]; then
  command -v npm >/dev/null || { echo "compilar.sh: npm is needed to install the ink compiler" >&2; exit 1; }
  npm install --prefix "$here" --no-save --no-package-lock --silent "inkjs@^2.4.0"
fi

if [[ $# -gt 0 ]]; then
  stories=()
  for n in "$@"; do stories+=("$dir/${n%.ink}.ink"); done
else
  stories=("$dir"/*.ink)
fi

for src in "${stories[@]}"; do
  out="${src%.ink}.json"
  "$inkc" "$src" -o "$out"
  echo "$(basename "$src") -> $(basename "$out")"
done
