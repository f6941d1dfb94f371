#!/usr/bin/env bash
# The web build: installs Emscripten (and Chromium for the browser tests) from Debian, builds the
# client's libraries from Debian's source packages (tools/web/libs.sh, cached outside the clone),
# then the client with em++ into build-web/web/: index.html with its script, wasm and packaged
# data, and the test page prueba.html.
#
#   tools/web/build.sh                  build
#   tools/web/build.sh --servir [PORT]  build, then serve build-web/web on http://127.0.0.1:PORT (8080)
set -euo pipefail
cd "$(dirname "$0")/../.."
servir=""
port=8080
if [ "${1:-}" = "--servir" ]; then
  servir=1
  [ -n "${2:-}" ] && port=$2
fi

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Debian's source packages: the same archive as the binary packages, as deb-src.
SRC_LIST=/etc/apt/sources.list.d/lumarest-src.sources
if [ -z "$(apt-cache showsrc libwebp 2>/dev/null | awk '/^Version:/{print $2}')" ]; then
  echo "[web] adding Debian's source packages to apt"
  $SUDO tee "$SRC_LIST" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
fi
faltan=()
for p in emscripten chromium dpkg-dev python3-websockets; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done
if [ ${#faltan[@]} -gt 0 ]; then
  echo "[web] installing: ${faltan[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${faltan[@]}" >/dev/null
fi
# The fonts the page carries come from set-up (npm).
[ -s assets/fonts/albert-sans-wght.woff2 ] || bash tools/setup.sh

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
prefix=$(bash tools/web/libs.sh | tail -1)
# The configuration remembers where it found each library: new libraries mean a new configuration.
if [ "$(cat build-web/.prefijo 2>/dev/null)" != "$prefix" ]; then rm -rf build-web; fi
if [ ! -f build-web/build.ninja ]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DLMR_WEB_PREFIX="$prefix" >/dev/null
  echo "$prefix" >build-web/.prefijo
fi
cmake --build build-web --target lumarest prueba_web
echo "[web] page in build-web/web/ ($(du -h build-web/web/index.wasm | cut -f1) of wasm)"
if [ -n "$servir" ]; then
  echo "[web] serving on http://127.0.0.1:$port/"
  exec /usr/bin/python3 tools/web/serve.py --dir build-web/web --port "$port"
fi
