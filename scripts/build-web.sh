#!/usr/bin/env bash
# Builds the game for web browsers into build-web/ (or $SPYGLASS_WEB_OUT): index.html, the
# game's .js and .wasm, the content packed beside them, and the scenario runner for Node in
# build-web/sim/. Every compiled library the game links is built to WebAssembly from Debian's
# source package of the version the native build uses, once: the results are kept in
# ~/.cache/spyglass-web/ (or $SPYGLASS_WEB_CACHE), one folder per library, named by the
# library's Debian version, the emscripten version and a hash of the recipe below, so a later
# run only builds the game. `--sim-only` builds only the Node runner; `--game-only` only the
# page; `--bench` also the search frame benchmark for Node (build-web-work/bench/spyglass_bench.js,
# with Google Benchmark built the same way).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out="${SPYGLASS_WEB_OUT:-build-web}"
case "$out" in /*) ;; *) out="$root/$out" ;; esac
cache="${SPYGLASS_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/spyglass-web}"
jobs="${SPYGLASS_JOBS:-$(nproc)}"
targets="all"
bench=0
for arg in "$@"; do
  case "$arg" in
    --sim-only) targets="sim" ;;
    --game-only) targets="game" ;;
    --bench) bench=1 ;;
    *) echo "build-web.sh: unknown argument '$arg' (expected --sim-only, --game-only or --bench)" >&2; exit 2 ;;
  esac
done

bash scripts/install-deps.sh --web
# Debian's emscripten finds its JavaScript tools (acorn) among Debian's Node modules; a Node.js
# from elsewhere does not look there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emver="$(emcc -dumpversion)"
mkdir -p "$cache/libs"
log() { printf 'build-web: %s\n' "$*"; }

# The Debian source version of the package a native -dev package was built from, so the web
# build links the same library version as the desktop.
source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# Fetches and unpacks a Debian source package into $2 and prints the unpacked folder.
fetch_source() {
  local pkg="$1" version="$2" dir="$3"
  (cd "$dir" && apt-get source -qq "$pkg=$version" >"$dir/apt-get-source.log" 2>&1) || {
    cat "$dir/apt-get-source.log" >&2
    echo "build-web.sh: apt-get source $pkg=$version failed" >&2
    exit 1
  }
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# Builds library NAME from Debian source package PKG at VERSION with recipe function RECIPE
# (called as RECIPE SRC_DIR PREFIX) into its cache folder, unless that folder is complete.
# Prints nothing; sets the variable prefix_NAME to the folder.
declare -A prefixes
build_lib() {
  local name="$1" pkg="$2" version="$3" recipe="$4" deps="${5:-}"
  local recipe_hash key prefix work src
  recipe_hash="$( (declare -f "$recipe" common_flags; for d in $deps; do echo "${prefixes[$d]}"; done) \
    | sha256sum | cut -c1-12)"
  key="$name-$version-em$emver-$recipe_hash"
  prefix="$cache/libs/$key"
  prefixes[$name]="$prefix"
  [ -f "$prefix/.complete" ] && return 0
  log "building $name $version for WebAssembly (cached in $prefix)"
  local started=$SECONDS
  rm -rf "$prefix"
  work="$(mktemp -d "$cache/work-$name.XXXXXX")"
  src="$(fetch_source "$pkg" "$version" "$work")"
  [ -n "$src" ] || exit 1
  # In the background so that errexit holds inside the recipe (it does not in a || list).
  "$recipe" "$src" "$prefix" "$deps" >"$work/build.log" 2>&1 &
  wait $! || {
    tail -n 40 "$work/build.log" >&2
    echo "build-web.sh: building $name failed; the whole log is $work/build.log" >&2
    exit 1
  }
  touch "$prefix/.complete"
  rm -rf "$work"
  log "$name built in $((SECONDS - started)) s"
}

common_flags() { echo "-O2"; }

# The prefixes of a library's dependencies, for CMake's searches inside emscripten's sysroot.
dep_paths() {
  local paths="" d
  for d in $1; do paths="$paths;${prefixes[$d]}"; done
  echo "${paths#;}"
}

emcmake_build() {
  local src="$1" prefix="$2" deps="$3"
  shift 3
  emcmake cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$(common_flags)" -DCMAKE_CXX_FLAGS="$(common_flags)" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_PREFIX_PATH="$(dep_paths "$deps")" -DCMAKE_FIND_ROOT_PATH="$(dep_paths "$deps")" "$@"
  ninja -C "$src/_build" -j "$jobs" install
}

recipe_sdl2() {
  # As emscripten's own SDL2 port builds it: the sources of the emscripten back ends (WebGL
  # video, Web Audio, the page's input) and SDL's portable core, with SDL's own configuration
  # header for emscripten; no configure step (hundreds of compiler checks, minutes each run).
  local s="$1" dir files=""
  for dir in . atomic audio audio/emscripten audio/disk audio/dummy cpuinfo dynapi events file \
    filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten loadso/dlopen locale \
    locale/emscripten main/dummy misc misc/dummy power power/emscripten render render/software \
    render/opengles2 sensor sensor/dummy stdlib thread thread/generic timer timer/unix video \
    video/dummy video/emscripten video/yuv2rgb; do
    files="$files $s/src/$dir/*.c"
  done
  sources_build "$s" "$2" SDL2 "$files" "" "$s/include" GLOB
  mkdir -p "$2/include/SDL2"
  cp "$s"/include/*.h "$2/include/SDL2/"
}

recipe_freetype() {
  emcmake_build "$1" "$2" "$3" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

recipe_sdl2_ttf() {
  # One file over FreeType; no HarfBuzz (the game's texts need no complex shaping).
  local s="$1" sdl="${prefixes[sdl2]}" ft="${prefixes[freetype]}"
  sources_build "$s" "$2" SDL2_ttf "$s/SDL_ttf.c" "" "$sdl/include/SDL2 $ft/include/freetype2"
  mkdir -p "$2/include/SDL2"
  cp "$s/SDL_ttf.h" "$2/include/SDL2/"
}

recipe_sdl2_mixer() {
  # The game's sounds are WAV files; every other codec stays out of the download (their files
  # compile to nothing without their MUSIC_ definitions).
  local s="$1" sdl="${prefixes[sdl2]}"
  sources_build "$s" "$2" SDL2_mixer "$s/src/*.c $s/src/codecs/*.c" "MUSIC_WAV" \
    "$sdl/include/SDL2 $s/include $s/src $s/src/codecs" GLOB
  mkdir -p "$2/include/SDL2"
  cp "$s/include/SDL_mixer.h" "$2/include/SDL2/"
}

# A small CMake project compiling the listed source globs (relative to the source) into one
# archive, for libraries whose own build makes far more than the game links.
sources_build() {
  local src="$1" prefix="$2" name="$3" globs="$4" defs="$5" headers="$6" glob_kind="${7:-GLOB_RECURSE}"
  mkdir -p "$src/_web"
  cat >"$src/_web/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(web_$name C CXX)
file($glob_kind srcs $globs)
add_library($name STATIC \${srcs})
target_include_directories($name PRIVATE $headers)
target_compile_definitions($name PRIVATE $defs)
install(TARGETS $name ARCHIVE DESTINATION lib)
EOF
  emcmake cmake -S "$src/_web" -B "$src/_web/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$(common_flags)" -DCMAKE_CXX_FLAGS="$(common_flags)" -DCMAKE_INSTALL_PREFIX="$prefix"
  ninja -C "$src/_web/build" -j "$jobs" install
}

recipe_bullet() {
  # The physics world uses Bullet's collision library only (broadphase and shape tests).
  local s="$1"
  sources_build "$s" "$2" BulletCollision "$s/src/BulletCollision/*.cpp" "" "$s/src"
  sources_build "$s" "$2" LinearMath "$s/src/LinearMath/*.cpp" "" "$s/src"
  mkdir -p "$2/include/bullet"
  (cd "$s/src" && find . -name '*.h' -exec cp --parents {} "$2/include/bullet/" \;)
}

recipe_sqlite() {
  # The amalgamation is generated from the source tree by the native tools (tclsh, cc).
  local s="$1"
  (cd "$s" && mkdir -p _native && cd _native && ../configure --disable-tcl >/dev/null && make sqlite3.c)
  mkdir -p "$s/_amalgamation"
  cp "$s/_native/sqlite3.c" "$s/_native/sqlite3.h" "$s/_amalgamation/"
  # One thread, no extensions loaded at run time, and no WAL (the browser's file system has no
  # shared memory; the store uses journal_mode=DELETE there).
  sources_build "$s/_amalgamation" "$2" sqlite3 "$s/_amalgamation/sqlite3.c" \
    "SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_OMIT_WAL SQLITE_DEFAULT_MEMSTATUS=0" ""
  mkdir -p "$2/include"
  cp "$s/_amalgamation/sqlite3.h" "$2/include/"
}

recipe_fmt() {
  emcmake_build "$1" "$2" "$3" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON \
    -DCMAKE_CXX_FLAGS="$(common_flags) -fexceptions"
}

recipe_simdjson() {
  local s="$1"
  sources_build "$s" "$2" simdjson "$s/singleheader/simdjson.cpp" "" "$s/singleheader"
  mkdir -p "$2/include"
  cp "$s/singleheader/simdjson.h" "$2/include/"
}

recipe_benchmark() {
  local s="$1"
  sources_build "$s" "$2" benchmark "$s/src/*.cc" "HAVE_STD_REGEX HAVE_STEADY_CLOCK BENCHMARK_STATIC_DEFINE" \
    "$s/include" GLOB
  mkdir -p "$2/include"
  cp -r "$s/include/benchmark" "$2/include/"
}

started_all=$SECONDS
build_lib sdl2 libsdl2 "$(source_version libsdl2-dev)" recipe_sdl2
build_lib freetype freetype "$(source_version libfreetype-dev)" recipe_freetype
build_lib sdl2_ttf libsdl2-ttf "$(source_version libsdl2-ttf-dev)" recipe_sdl2_ttf "sdl2 freetype"
build_lib sdl2_mixer libsdl2-mixer "$(source_version libsdl2-mixer-dev)" recipe_sdl2_mixer "sdl2"
build_lib bullet bullet "$(source_version libbullet-dev)" recipe_bullet
build_lib sqlite sqlite3 "$(source_version libsqlite3-dev)" recipe_sqlite
build_lib fmt fmtlib "$(source_version libfmt-dev)" recipe_fmt
if dpkg-query -W -f='${Status}' libsimdjson-dev 2>/dev/null | grep -q "install ok installed"; then
  build_lib simdjson simdjson "$(source_version libsimdjson-dev)" recipe_simdjson
fi
[ "$bench" = 1 ] && build_lib benchmark benchmark "$(source_version libbenchmark-dev)" recipe_benchmark
log "libraries ready in $((SECONDS - started_all)) s"

# The native build's content: the JSON of content/ and the sounds and pictures its tools make.
native="${SPYGLASS_BUILD_DIR:-build}"
case "$native" in /*) ;; *) native="$root/$native" ;; esac
if [ ! -f "$native/CMakeCache.txt" ]; then
  log "configuring the native build in $native for the content tools"
  cmake -S "$root" -B "$native" -G Ninja >/dev/null
fi
ninja -C "$native" -j "$jobs" content >/dev/null

# The game itself, with emscripten's CMake toolchain, in a work folder beside the output.
work="${SPYGLASS_WEB_WORK:-$root/build-web-work}"
lib_args=()
for name in sdl2 freetype sdl2_ttf sdl2_mixer bullet sqlite fmt simdjson benchmark; do
  [ -n "${prefixes[$name]:-}" ] && lib_args+=("-DSPYGLASS_WEB_${name^^}=${prefixes[$name]}")
done
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
mkdir -p "$work"
emcmake cmake -S "$root" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPYGLASS_WERROR="$werror" \
  -DSPYGLASS_BENCHMARKS="$([ "$bench" = 1 ] && echo ON || echo OFF)" -DSPYGLASS_FRONTEND=ON -DSPYGLASS_GLES=ON "${lib_args[@]}" >"$work/configure.log" 2>&1 || {
  cat "$work/configure.log" >&2
  exit 1
}

case "$targets" in
  all) ninja_targets=(spyglass spyglass_web) ;;
  sim) ninja_targets=(spyglass) ;;
  game) ninja_targets=(spyglass_web) ;;
esac
started_game=$SECONDS
[ "$bench" = 1 ] && ninja_targets+=(spyglass_bench)
ninja -C "$work" -j "$jobs" "${ninja_targets[@]}"
log "game built in $((SECONDS - started_game)) s"

# The scenario runner for Node, with its own copy of the content.
if [ "$targets" != game ]; then
  mkdir -p "$out/sim"
  cp "$work/app/spyglass.js" "$work/app/spyglass.wasm" "$out/sim/"
  rm -rf "$out/sim/content"
  cp -r "$native/content" "$out/sim/content"
fi

# The page: the game, and the content with the font packed into one file it loads at start.
if [ "$targets" != sim ]; then
  mkdir -p "$out"
  cp "$work/app/index.html" "$work/app/index.js" "$work/app/index.wasm" "$out/"
  font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  python3 /usr/share/emscripten/tools/file_packager.py "$out/content.data" --preload "$native/content@/content" \
    "$font@$font" --exclude 'scenarios' --js-output="$out/content.js" --no-node >/dev/null
  log "page written to $out (index.html, index.js, index.wasm, content.data, content.js)"
fi
log "done in $((SECONDS - started_all)) s"
