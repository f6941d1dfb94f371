#!/usr/bin/env bash
# Builds the client's C libraries for the web (WebAssembly, Emscripten) from Debian's source
# packages, into a prefix cached outside the clone and keyed by the package versions, the
# compiler's version and this script: a second run with the same key does nothing.
#
#   tools/web/libs.sh          prints the prefix on its last line
#
# LUMAREST_WEB_CACHE overrides the cache folder (default ~/.cache/lumarest-web).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
CACHE="${LUMAREST_WEB_CACHE:-$HOME/.cache/lumarest-web}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"   # Debian's acorn, for emcc -O1 and above

# Source package of each library, in build order.
FUENTES=(zlib brotli libpng1.6 libjpeg-turbo libwebp freetype harfbuzz libogg libvorbis libtheora libsdl2)

log() { echo "[web] $*" >&2; }

version_of() {  # newest version of a source package that apt knows
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -1
}

key=$( {
  emcc --version | head -1
  for p in "${FUENTES[@]}"; do echo "$p $(version_of "$p")"; done
  cat "$0"
} | sha256sum | cut -c1-16)
PREFIX="$CACHE/libs-$key"
if [ -f "$PREFIX/.listo" ]; then
  echo "$PREFIX"
  exit 0
fi

SRC="$CACHE/fuentes"
WORK="$CACHE/obra-$key"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$SRC" "$WORK" "$PREFIX/include" "$PREFIX/lib"

# Sources: apt-get source unpacks and applies Debian's patches. A package whose newest version sits
# only in a suite whose pool lacks it falls back to the one of the main suite.
fetch() {
  local p=$1 v dir
  v=$(version_of "$p")
  dir=$(find "$SRC" -maxdepth 1 -type d -name "${p}-*" | head -1)
  if [ -n "$dir" ] && [ -f "$SRC/.$p-$v" ]; then echo "$dir"; return; fi
  rm -rf "$SRC/${p}"-* "$SRC/${p}"_*
  log "source of $p $v"
  (cd "$SRC" && { apt-get source -qq "$p" >/dev/null 2>&1 || apt-get source -qq "$p/bookworm" >/dev/null 2>&1; }) ||
    { log "cannot fetch the source of $p (is deb-src set up? tools/web/build.sh does it)"; exit 1; }
  # apt-get source names the folder after the upstream name (libpng1.6 -> libpng1.6-1.6.39).
  dir=$(find "$SRC" -maxdepth 1 -type d -name "${p}-*" | head -1)
  touch "$SRC/.$p-$(version_of "$p")"
  echo "$dir"
}

CF="-O2"
# Libraries find each other through the prefix's pkg-config files only, never the host's.
export PKG_CONFIG_LIBDIR="$PREFIX/lib/pkgconfig" PKG_CONFIG_PATH=""
mkdir -p "$PREFIX/lib/pkgconfig"
pc() {  # pc <name> <libs> <requires>: a pkg-config file for a library built by hand
  printf 'prefix=%s\nName: %s\nDescription: %s\nVersion: 1\nRequires.private: %s\nLibs: -L${prefix}/lib %s\nCflags: -I${prefix}/include\n' \
    "$PREFIX" "$1" "$1" "$3" "$2" >"$PREFIX/lib/pkgconfig/$1.pc"
}
cmake_lib() {  # cmake_lib <name> <source dir> [cmake options...]
  local name=$1 dir=$2
  shift 2
  log "building $name"
  emcmake cmake -S "$dir" -B "$WORK/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$CF" -DCMAKE_CXX_FLAGS="$CF" "$@" >"$WORK/$name.log" 2>&1 ||
    { tail -30 "$WORK/$name.log" >&2; exit 1; }
  cmake --build "$WORK/$name" >>"$WORK/$name.log" 2>&1 && cmake --install "$WORK/$name" >>"$WORK/$name.log" 2>&1 ||
    { tail -30 "$WORK/$name.log" >&2; exit 1; }
}


# SDL2's configure is long and serial: it runs beside the others.
sdl_dir=$(fetch libsdl2)
set -m  # the background build gets a process group of its own, ended with this script on failure
cmake_lib sdl2 "$sdl_dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_TEST=OFF \
  -DSDL_TESTS=OFF >/dev/null &
sdl_pid=$!
set +m
trap 'kill -- -"$sdl_pid" 2>/dev/null || true' EXIT

# zlib: Debian's source leaves out the files its CMake build lists; its sources build alone.
zdir=$(fetch zlib)
[ -f "$zdir/zconf.h" ] || cp "$zdir/zconf.h.included" "$zdir/zconf.h"   # an earlier CMake run renames it
log "building zlib"
mkdir -p "$WORK/zlib"
for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr \
  zutil; do
  emcc $CF -DHAVE_UNISTD_H -c "$zdir/$c.c" -o "$WORK/zlib/$c.o"
done
emar rcs "$PREFIX/lib/libz.a" "$WORK"/zlib/*.o
cp "$zdir/zlib.h" "$zdir/zconf.h" "$PREFIX/include/"
pc zlib -lz ""
# Brotli (FreeType reads WOFF2 fonts with it): only its decoder, whose CMake build installs no
# static library.
bdir=$(fetch brotli)
log "building brotli"
mkdir -p "$WORK/brotli"
for c in "$bdir"/c/common/*.c "$bdir"/c/dec/*.c; do
  emcc $CF -I"$bdir/c/include" -c "$c" -o "$WORK/brotli/$(basename "$(dirname "$c")")_$(basename "$c" .c).o"
done
emar rcs "$PREFIX/lib/libbrotlicommon.a" "$WORK"/brotli/common_*.o
emar rcs "$PREFIX/lib/libbrotlidec.a" "$WORK"/brotli/dec_*.o
cp -r "$bdir/c/include/brotli" "$PREFIX/include/"
pc "libbrotlicommon" "-lbrotlicommon" ""
pc "libbrotlidec" "-lbrotlidec" "libbrotlicommon"
cmake_lib png "$(fetch libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_ROOT="$PREFIX"
# Its size_t probe misreads wasm32: the size is given.
cmake_lib jpeg "$(fetch libjpeg-turbo)" -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
cmake_lib webp "$(fetch libwebp)" -DWEBP_ENABLE_SIMD=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
  -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF -DWEBP_USE_THREAD=OFF
cmake_lib freetype "$(fetch freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_BROTLI=ON
cmake_lib harfbuzz "$(fetch harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF \
  -DHB_HAVE_ICU=OFF
# Ogg: CMake's type-size probes misread wasm32 here, so its two sources are built by hand with
# the type header written out.
odir=$(fetch libogg)
log "building ogg"
mkdir -p "$WORK/ogg/ogg" "$PREFIX/include/ogg"
sed -e 's/@INCLUDE_INTTYPES_H@/1/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/1/' \
  -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
  -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' "$odir/include/ogg/config_types.h.in" >"$PREFIX/include/ogg/config_types.h"
cp "$odir/include/ogg/ogg.h" "$odir/include/ogg/os_types.h" "$PREFIX/include/ogg/"
for c in bitwise framing; do emcc $CF -I"$PREFIX/include" -c "$odir/src/$c.c" -o "$WORK/ogg/$c.o"; done
emar rcs "$PREFIX/lib/libogg.a" "$WORK"/ogg/*.o
pc ogg -logg ""
cmake_lib vorbis "$(fetch libvorbis)" -DBUILD_TESTING=OFF
# Theora's configure cannot run its test programs under Emscripten: the decoder is built by hand.
tdir=$(fetch libtheora)
log "building theora"
mkdir -p "$WORK/theora"
for c in apiwrapper bitpack decapiwrapper decinfo decode dequant fragment huffdec idct info internal quant state; do
  emcc $CF -I"$tdir/include" -I"$PREFIX/include" -c "$tdir/lib/$c.c" -o "$WORK/theora/$c.o"
done
emar rcs "$PREFIX/lib/libtheoradec.a" "$WORK"/theora/*.o
mkdir -p "$PREFIX/include/theora"
cp "$tdir"/include/theora/*.h "$PREFIX/include/theora/"
pc theoradec -ltheoradec ogg

wait "$sdl_pid" || { log "SDL2 failed"; tail -30 "$WORK/sdl2.log" >&2; exit 1; }
trap - EXIT
rm -rf "$WORK"
touch "$PREFIX/.listo"
# Builds of other keys (older versions, failed attempts) are of no more use.
find "$CACHE" -maxdepth 1 \( -name 'libs-*' -o -name 'obra-*' \) ! -name "libs-$key" -exec rm -rf {} +
log "libraries ready in $PREFIX"
echo "$PREFIX"
