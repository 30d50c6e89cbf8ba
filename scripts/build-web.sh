#!/usr/bin/env bash
# build-web.sh [--deps-only] [BUILD_DIR] — builds the game for WebAssembly with Emscripten: every library it
# links, from its Debian source package at the version Debian ships, into a prefix outside the
# clone (reused by later runs), then the game itself into BUILD_DIR (default build-web/):
# build-web/flickgame-node.js + .wasm, the headless player under Node.
#
# The prefix is $FLICK_WEB_DEPS (default ~/.cache/flickgame-web)/emcc-VERSION-FLAGSHASH; inside it a
# library is built again only when its source version or its recipe below changes. Sources are kept
# in $FLICK_WEB_DEPS/src, so a second run needs no network. Each stage prints how long it took.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
DEPS_ONLY=""
if [[ "${1:-}" == "--deps-only" ]]; then DEPS_ONLY=1; shift; fi
BUILD="${1:-$ROOT/build-web}"
JOBS="${FLICK_WEB_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}"
DEPS="${FLICK_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/flickgame-web}"

"$ROOT/scripts/setup.sh"
# emcc's JavaScript optimiser needs Debian's node-acorn.
export NODE_PATH=/usr/share/nodejs
EMCC_VERSION="$(emcc -dumpversion)"
# Every library is built with these, and the prefix is keyed by them.
DEP_FLAGS="-O2"
KEY="emcc-$EMCC_VERSION-$(printf '%s' "$DEP_FLAGS" | sha256sum | cut -c1-10)"
PREFIX="$DEPS/$KEY"
mkdir -p "$DEPS/src" "$PREFIX/stamps" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
export EM_PKG_CONFIG_PATH="$PREFIX/lib/pkgconfig"

say() { echo "build-web: $*"; }
now() { date +%s; }

# The version of a source package to build: the one the native build's package came from when its
# source can be had, else the newest source the archive offers.
source_versions() {
  local pkg="$1" binary="$2" native=""
  if [[ -n "$binary" ]]; then native="$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)"; fi
  { [[ -n "$native" ]] && echo "$native"
    apt-cache showsrc --only-source "$pkg" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV; } | awk '!seen[$0]++'
}

# Unpacks PKG's Debian source (patches applied) under $DEPS/src; prints its folder.
fetch_source() {
  local pkg="$1" binary="$2" version dir
  for version in $(source_versions "$pkg" "$binary"); do
    dir="$DEPS/src/$pkg-$version"
    if [[ -f "$dir/.unpacked" ]]; then echo "$dir"; return 0; fi
    # A version the archive would not give is not asked for again for a day.
    if [[ -n "$(find "$dir.unavailable" -mmin -1440 2>/dev/null)" ]]; then continue; fi
    rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
    if (cd "$dir.tmp" && apt-get source -qq "$pkg=$version" >/dev/null 2>&1); then
      local tree
      tree="$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -1)"
      rm -rf "$dir" && mv "$tree" "$dir" && rm -rf "$dir.tmp"
      echo "$version" >"$dir/.unpacked"
      echo "$dir"
      return 0
    fi
    rm -rf "$dir.tmp"
    touch "$dir.unavailable"
  done
  say "cannot fetch the Debian source of $pkg (is a deb-src entry present? scripts/setup.sh adds one)" >&2
  return 1
}

# emcmake cmake with what every library build shares. CMake runs its probes (sizes of types) under
# Node: emcmake's default adds a flag Node 20 refuses, and an emcc 3.1.6 program fetch()es its .wasm
# where a global fetch exists, which fails for a file; without either, every probe fails.
EMULATOR="-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
cmake_build() {
  local src="$1" out="$2"
  shift 2
  emcmake cmake -S "$src" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS_RELEASE="$DEP_FLAGS" -DCMAKE_CXX_FLAGS_RELEASE="$DEP_FLAGS" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    -DCMAKE_INSTALL_LIBDIR=lib "$EMULATOR" "$@" >"$out.log" 2>&1
  cmake --build "$out" -j "$JOBS" >>"$out.log" 2>&1
  cmake --install "$out" >>"$out.log" 2>&1
}

# ---- the recipes: each builds $SRC into the prefix (the working folder is $WORK) ----

recipe_zlib() {
  cp -a "$SRC/." "$WORK/tree"
  (cd "$WORK/tree" && CFLAGS="$DEP_FLAGS" emconfigure ./configure --static --prefix="$PREFIX" &&
    emmake make -j "$JOBS" libz.a) >"$WORK/build.log" 2>&1
  cp "$WORK/tree/libz.a" "$PREFIX/lib/" && cp "$WORK/tree/zlib.h" "$WORK/tree/zconf.h" "$PREFIX/include/"
  cp "$WORK/tree/zlib.pc" "$PREFIX/lib/pkgconfig/"
}
recipe_libpng1_6() {
  cmake_build "$SRC" "$WORK/b" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}
recipe_libjpeg_turbo() {
  # Its install folders are taken relative to the working folder: they are given whole.
  cmake_build "$SRC" "$WORK/b" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DCMAKE_INSTALL_BINDIR="$WORK/unused-bin" -DCMAKE_INSTALL_LIBDIR="$PREFIX/lib" \
    -DCMAKE_INSTALL_INCLUDEDIR="$PREFIX/include"
}
recipe_freetype() {
  cmake_build "$SRC" "$WORK/b" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
}
recipe_harfbuzz() {
  cmake_build "$SRC" "$WORK/b" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF
}
recipe_libogg() { cmake_build "$SRC" "$WORK/b" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF; }
recipe_libvorbis() { cmake_build "$SRC" "$WORK/b" -DBUILD_TESTING=OFF; }
recipe_libsdl2() { cmake_build "$SRC" "$WORK/b" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF; }
# A pkg-config file for a library whose own build writes one only when shared: NAME VERSION REQUIRES.
# Its dependencies are listed as Requires, so that a static link gets them all.
write_pc() {
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: %s\nDescription: %s\nVersion: %s\nRequires: %s\nLibs: -L${libdir} -l%s\nCflags: -I${includedir}/SDL2\n' \
    "$PREFIX" "$1" "$1" "$2" "$3" "$1" >"$PREFIX/lib/pkgconfig/$1.pc"
}
recipe_libsdl2_image() {
  cmake_build "$SRC" "$WORK/b" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
  write_pc SDL2_image "$(cat "$SRC/.unpacked")" "sdl2 libpng libjpeg"
}
recipe_libsdl2_ttf() {
  cmake_build "$SRC" "$WORK/b" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
  write_pc SDL2_ttf "$(cat "$SRC/.unpacked")" "sdl2 freetype2 harfbuzz"
}
recipe_libsdl2_mixer() {
  cmake_build "$SRC" "$WORK/b" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=VORBISFILE -DSDL2MIXER_VORBIS_VORBISFILE_SHARED=OFF -DSDL2MIXER_WAVE=ON
  # vorbisfile names vorbis and ogg only as private requirements, which a static link needs too.
  write_pc SDL2_mixer "$(cat "$SRC/.unpacked")" "sdl2 vorbisfile vorbis ogg"
}
recipe_bullet() {
  # The three libraries the game links, in single precision as Debian builds them.
  cmake_build "$SRC" "$WORK/b" -DBUILD_EXTRAS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF
}
recipe_sqlite3() {
  # The amalgamation is made by the source tree's own tools (built for this machine); it is then
  # compiled with the options Debian's package uses, less the ones that need threads or dlopen.
  cp -a "$SRC/." "$WORK/tree"
  (cd "$WORK/tree" && ./configure --disable-tcl >/dev/null && make sqlite3.c) >"$WORK/build.log" 2>&1
  local defines=(-DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3
    -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1 -DSQLITE_OMIT_LOOKASIDE=1
    -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ALLOW_ROWID_IN_VIEW -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1
    -DSQLITE_ENABLE_JSON1 -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_USE_URI=1 -DSQLITE_MAX_SCHEMA_RETRY=25
    -DSQLITE_ENABLE_PREUPDATE_HOOK -DSQLITE_ENABLE_SESSION -DSQLITE_ENABLE_STMTVTAB
    -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION)
  emcc $DEP_FLAGS -fno-strict-aliasing "${defines[@]}" -c "$WORK/tree/sqlite3.c" -o "$WORK/sqlite3.o"
  emar rcs "$PREFIX/lib/libsqlite3.a" "$WORK/sqlite3.o"
  cp "$WORK/tree/sqlite3.h" "$WORK/tree/sqlite3ext.h" "$PREFIX/include/"
  local version
  version="$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$WORK/tree/sqlite3.h")"
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' \
    "$PREFIX" "$version" >"$PREFIX/lib/pkgconfig/sqlite3.pc"
}
recipe_nettle() {
  # Portable C only: no assembly, no public-key part (it needs GMP and the game uses none of it).
  cp -a "$SRC/." "$WORK/tree"
  (cd "$WORK/tree" && CC_FOR_BUILD=cc CFLAGS="$DEP_FLAGS" emconfigure ./configure --prefix="$PREFIX" \
    --libdir="$PREFIX/lib" --host=wasm32-unknown-none --disable-assembler --disable-shared --disable-public-key \
    --disable-documentation --disable-openssl --disable-fat --disable-x86-aesni --disable-x86-sha-ni &&
    emmake make -j "$JOBS" libnettle.a) >"$WORK/build.log" 2>&1
  # Installed by hand: the make targets would regenerate autoconf files (patched by Debian) first.
  mkdir -p "$PREFIX/include/nettle"
  find "$WORK/tree" -maxdepth 1 -name '*.h' ! -name config.h -exec cp {} "$PREFIX/include/nettle/" \;
  cp "$WORK/tree/libnettle.a" "$PREFIX/lib/"
  cp "$WORK/tree/nettle.pc" "$PREFIX/lib/pkgconfig/"
}

# ---- the libraries, in build order: source package, the native -dev package it matches ----
LIBRARIES=(
  "zlib zlib1g-dev" "libpng1.6 libpng-dev" "libjpeg-turbo libjpeg62-turbo-dev" "freetype libfreetype-dev"
  "bullet libbullet-dev" "sqlite3 libsqlite3-dev" "nettle nettle-dev"
  "harfbuzz libharfbuzz-dev" "libogg libogg-dev" "libvorbis libvorbis-dev" "libsdl2 libsdl2-dev"
  "libsdl2-image libsdl2-image-dev" "libsdl2-ttf libsdl2-ttf-dev" "libsdl2-mixer libsdl2-mixer-dev"
)

# Clones on one machine share the prefix: one builds its libraries at a time, and none does while
# another links the game against them.
exec 9>"$PREFIX.lock"
if ! flock -x -n 9; then
  say "waiting for another build of the libraries in $PREFIX"
  flock -x 9
fi
deps_start="$(now)"
built=0
for entry in "${LIBRARIES[@]}"; do
  read -r pkg binary <<<"$entry"
  recipe="recipe_${pkg//[-.]/_}"
  SRC="$(fetch_source "$pkg" "$binary")"
  helpers=(cmake_build)
  if [[ "$(declare -f "$recipe")" == *write_pc* ]]; then helpers+=(write_pc); fi
  stamp="$(cat "$SRC/.unpacked") $(declare -f "$recipe" "${helpers[@]}" | sha256sum | cut -c1-16)"
  if [[ "$(cat "$PREFIX/stamps/$pkg" 2>/dev/null)" == "$stamp" ]]; then continue; fi
  WORK="$DEPS/work/$KEY/$pkg"
  rm -rf "$WORK" && mkdir -p "$WORK"
  started="$(now)"
  if ! (cd "$WORK" && "$recipe"); then
    say "building $pkg failed; its log: $(ls "$WORK"/*.log 2>/dev/null | tr '\n' ' ')"
    exit 1
  fi
  echo "$stamp" >"$PREFIX/stamps/$pkg"
  say "built $pkg $(cat "$SRC/.unpacked") in $(($(now) - started)) s"
  built=$((built + 1))
done
say "libraries: $built built, $((${#LIBRARIES[@]} - built)) reused, $(($(now) - deps_start)) s ($PREFIX)"

# Header-only libraries come from their Debian packages, seen through the prefix so that no other
# system header is on the include path.
for header in nlohmann CLI; do ln -sfn "/usr/include/$header" "$PREFIX/include/$header"; done

# ---- the game ----
if [[ -n "$DEPS_ONLY" ]]; then exit 0; fi
flock -s 9
game_start="$(now)"
LAUNCHER=()
if command -v ccache >/dev/null; then LAUNCHER=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Paths under the clone are hashed relative to it, so that another clone of the same sources (CI's)
# finds its objects in the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
# A library built again may link differently (its pkg-config file): configure afresh, which CMake's
# cached look-ups would not.
if ((built > 0)); then rm -f "$BUILD/CMakeCache.txt"; fi
if [[ ! -f "$BUILD/CMakeCache.txt" ]]; then
  mkdir -p "$BUILD"
  emcmake cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFLICK_WERROR=ON -DFLICK_TESTS=OFF -DFLICK_BENCH=OFF \
    -DFLICK_WEB_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" "$EMULATOR" "${LAUNCHER[@]}" \
    >"$BUILD/configure.log" 2>&1 || { cat "$BUILD/configure.log"; rm -f "$BUILD/CMakeCache.txt"; exit 1; }
fi
cmake --build "$BUILD" -j "$JOBS"
say "game: $(($(now) - game_start)) s ($BUILD/flickgame-node.js)"
