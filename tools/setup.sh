#!/usr/bin/env bash
# Installs what the project needs to build, test and run: Debian packages (skipping the ones
# already present) and the fonts from their npm packages. Safe to run again at any time.
set -euo pipefail
cd "$(dirname "$0")/.."

PAQUETES=(
  build-essential cmake ninja-build ccache pkg-config git
  libgtest-dev libgmock-dev nlohmann-json3-dev
  libsdl2-dev libsdl2-image-dev libepoxy-dev libglm-dev libx11-dev
  libfreetype-dev libharfbuzz-dev libwebp-dev libpng-dev libjpeg62-turbo-dev
  libopenal-dev libvorbis-dev libtheora-dev libogg-dev
  libcurl4-openssl-dev libboost1.81-dev libssl-dev libsodium-dev libsqlite3-dev sqlite3
  xvfb xauth libgl1-mesa-dri mesa-utils fonts-dejavu-core glslang-tools libgles-dev
  python3 python3-websockets nodejs npm
  clang libclang-rt-14-dev
)

faltan=()
for p in "${PAQUETES[@]}"; do
  # nodejs and npm may come from outside Debian (a machine with its own Node.js): accept the command.
  if [ "$p" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
  if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
done

if [ ${#faltan[@]} -gt 0 ]; then
  echo "[setup] installing: ${faltan[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  # Another installer may hold the package lock for a while: wait for it instead of failing.
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${faltan[@]}"
fi

# Fonts: taken from their npm packages into assets/fonts (never committed).
FONTS=assets/fonts
need_fonts=0
for f in albert-sans-wght.woff2 cinzel-900.woff2; do
  [ -s "$FONTS/$f" ] || need_fonts=1
done
if [ $need_fonts -eq 1 ]; then
  echo "[setup] fetching fonts from npm"
  tmp=$(mktemp -d)
  (cd "$tmp" && npm init -y >/dev/null 2>&1 &&
     npm install --no-audit --no-fund --silent @fontsource-variable/albert-sans @fontsource/cinzel >/dev/null)
  mkdir -p "$FONTS"
  cp "$tmp/node_modules/@fontsource-variable/albert-sans/files/albert-sans-latin-wght-normal.woff2" "$FONTS/albert-sans-wght.woff2"
  cp "$tmp/node_modules/@fontsource-variable/albert-sans/files/albert-sans-latin-ext-wght-normal.woff2" "$FONTS/albert-sans-ext-wght.woff2" 2>/dev/null || true
  cp "$tmp/node_modules/@fontsource/cinzel/files/cinzel-latin-900-normal.woff2" "$FONTS/cinzel-900.woff2"
  rm -rf "$tmp"
fi
echo "[setup] ready"
