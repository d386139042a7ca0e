#!/usr/bin/env bash
# Builds the game for a browser (WebAssembly, WebGL 2) into build/web/. Installs what is missing
# first: Debian's emscripten and chromium, and SDL2, SDL2_ttf, SDL2_image and freetype built
# from Debian's source packages into build/web-deps/ (kept, so a second run is quick).
#   bash scripts/web.sh                 build
#   bash scripts/web.sh --serve [PORT]  build, then serve build/web/ on 127.0.0.1 (default 8080)
#   bash scripts/web.sh --test          build, then run the web tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/web-deps"
prefix="$deps/prefix"
wasm="$root/build/wasm"
site="$root/build/web"
jobs=$(nproc)

mode=build
port=8080
case "${1:-}" in
  "") ;;
  --serve)
    mode=serve
    if [ $# -ge 2 ]; then port=$2; fi
    if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
      echo "web: --serve: expected a port number, got '$port'" >&2
      exit 2
    fi
    ;;
  --test) mode=test ;;
  -h | --help)
    sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "web: unknown option '$1' (--serve [PORT], --test or --help)" >&2
    exit 2
    ;;
esac

# --- packages: the project's own, and the compiler, the three browser engines the test drives
# (Chromium, Firefox ESR under a virtual display, WebKitGTK through its WebDriver), fonttools
# for cutting the fonts down to the glyphs the game draws, and node for this build
packages=(emscripten chromium firefox-esr webkit2gtk-driver xvfb fonttools dpkg-dev nodejs)
# npm comes with some node builds; Debian's own is only needed where it does not.
command -v npm >/dev/null 2>&1 || packages+=(npm)
if ! bash "$root/scripts/setup.sh" "${packages[@]}"; then
  if [ "$mode" = test ]; then
    echo "web: skipped: the browser packages (${packages[*]}) cannot be installed on this machine"
    exit 0
  fi
  exit 1
fi

# The machine's node may not look where Debian keeps the modules emscripten's tools load, and
# the 3.1.6 runtime would take node 18's fetch() for a browser's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
node=(node --no-experimental-fetch)
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
cross=(-G Ninja "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch"
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix"
  "-DCMAKE_FIND_ROOT_PATH=$prefix" -DBUILD_SHARED_LIBS=OFF)

# --- libraries from Debian's source packages, built once
sources=(libsdl2 freetype libsdl2-ttf libsdl2-image)
need_sources=0
for s in "${sources[@]}"; do [ -f "$prefix/.built-$s" ] || need_sources=1; done
if [ "$need_sources" = 1 ]; then
  # A private source list for the machine's own Debian mirror: the machine's apt set-up is left
  # as it is. apt checks every download against the signed index.
  apt_dir="$deps/apt"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" \
    "$deps/src"
  : >"$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  apt_src=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o APT::Sandbox::User=root -o Debug::NoLocking=1)
  echo "web: fetching the sources of ${sources[*]}"
  apt-get "${apt_src[@]}" update >"$deps/apt-update.log" 2>&1 || {
    cat "$deps/apt-update.log" >&2
    exit 1
  }
  (cd "$deps/src" && apt-get "${apt_src[@]}" source "${sources[@]}" >"$deps/apt-source.log" 2>&1) || {
    cat "$deps/apt-source.log" >&2
    exit 1
  }
fi

# Builds one source package with CMake unless already built: name, then its CMake options.
build_dep() {
  local name=$1
  shift
  [ -f "$prefix/.built-$name" ] && return 0
  local src
  src=$(find "$deps/src" -maxdepth 1 -type d -name "$name-[0-9]*" | sort | tail -n 1)
  [ -n "$src" ] || {
    echo "web: no unpacked source of $name in $deps/src" >&2
    exit 1
  }
  echo "web: building $(basename "$src")"
  local log="$deps/$name.log"
  if ! { cmake -S "$src" -B "$deps/b/$name" "${cross[@]}" "$@" &&
    cmake --build "$deps/b/$name" -j "$jobs" && cmake --install "$deps/b/$name"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "web: building $name failed (log: $log)" >&2
    exit 1
  fi
  touch "$prefix/.built-$name"
}

# A CMake configure under emcc runs its checks one at a time, each a compile and a link of its
# own, so the libraries that do not need each other are built side by side: SDL2, FreeType and
# GoogleTest first, then SDL2_ttf (on both of the first two) and SDL2_image (on SDL2).
build_googletest() {
  [ -f "$prefix/.built-googletest" ] && return 0
  echo "web: building googletest"
  if ! { cmake -S /usr/src/googletest -B "$deps/b/googletest" "${cross[@]}" -DCMAKE_CXX_FLAGS=-fexceptions \
    -Dgtest_disable_pthreads=ON && cmake --build "$deps/b/googletest" -j "$jobs" &&
    cmake --install "$deps/b/googletest"; } >"$deps/googletest.log" 2>&1; then
    tail -n 40 "$deps/googletest.log" >&2
    echo "web: building googletest failed (log: $deps/googletest.log)" >&2
    exit 1
  fi
  touch "$prefix/.built-googletest"
}

# Waits for every build started with `&` and fails if any of them failed (each names itself).
wait_all() {
  local failed=0 pid
  for pid in "$@"; do wait "$pid" || failed=1; done
  [ "$failed" = 0 ] || exit 1
}

# SDL2's configure checks, answered ahead for the SDL2 source and emcc they were recorded with.
sdl_checks=()
sdl_answers="$root/scripts/sdl2-emscripten-checks.cmake"
sdl_src=$(find "$deps/src" -maxdepth 1 -type d -name "libsdl2-[0-9]*" | sort | tail -n 1)
sdl_version=${sdl_src##*/libsdl2-}
emcc_version=$(emcc --version | sed -nE '1s/.* ([0-9]+\.[0-9]+\.[0-9]+).*/\1/p')
if grep -qxF "# sdl2: $sdl_version" "$sdl_answers" && grep -qxF "# emcc: $emcc_version" "$sdl_answers"; then
  sdl_checks=(-C "$sdl_answers")
elif [ ! -f "$prefix/.built-libsdl2" ]; then
  echo "web: SDL2 $sdl_version under emcc $emcc_version has no recorded checks; its configure asks them (minutes)"
fi

mkdir -p "$prefix"
{
  build_dep libsdl2 "${sdl_checks[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  if [ ${#sdl_checks[@]} = 0 ] && [ -f "$deps/b/libsdl2/CMakeCache.txt" ]; then
    sed -nE 's/^((HAVE_[A-Za-z0-9_]*|LIBC_IS_GLIBC|STDC_HEADERS)):INTERNAL=(.*)$/set(\1 "\3" CACHE INTERNAL "")/p' \
      "$deps/b/libsdl2/CMakeCache.txt" >"$deps/sdl2-checks.cmake"
  fi
} &
sdl=$!
build_dep freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &
freetype=$!
build_googletest &
googletest=$!
wait_all "$sdl" "$freetype"
build_dep libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF &
ttf=$!
# Only PNG (its built-in decoder and writer) is used: screenshots.
image_off=()
for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
  image_off+=("-DSDL2IMAGE_$f=OFF")
done
build_dep libsdl2-image -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON "${image_off[@]}" &
image=$!
wait_all "$ttf" "$image" "$googletest"

# Headers only, the same files under the prefix: nlohmann-json, CLI11, and the OpenGL function
# types the renderer declares its table with (WebGL 2 serves the same calls). Copied with their
# dates, so that a second run finds nothing newer than what it built and rebuilds nothing.
mkdir -p "$prefix/include/GL" "$prefix/share/cmake"
rm -rf "$prefix/include/nlohmann" "$prefix/include/CLI" "$prefix/share/cmake/nlohmann_json" \
  "$prefix/share/cmake/CLI11"
cp -a /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
cp -a /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$prefix/share/cmake/"
cp -a /usr/include/GL/glcorearb.h "$prefix/include/GL/"

# --- the game
echo "web: building the game in $wasm"
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig" \
  cmake -S "$root" -B "$wasm" "${cross[@]}" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DMATCHFIRE_BENCH=OFF -DMATCHFIRE_WERROR=ON >"$deps/configure.log" 2>&1 || {
  cat "$deps/configure.log" >&2
  exit 1
}
cmake --build "$wasm" --parallel "$jobs"
rm -rf "$site"
mkdir -p "$site"
cp "$root/apps/web/index.html" "$root/apps/web/manifest.webmanifest" "$wasm/matchfire.js" \
  "$wasm/matchfire.wasm" "$wasm/matchfire.data" "$site/"
"${node[@]}" "$root/apps/web/make_icons.mjs" "$site"
# The service worker caches every file of the site under a name made from their contents: a
# new build is a new cache, and the old one is dropped when the new one is in place.
files=(./ index.html manifest.webmanifest matchfire.js matchfire.wasm matchfire.data icon-192.png
  icon-512.png apple-touch-icon.png favicon-32.png)
version=$(cd "$site" && cat "${files[@]:1}" | sha256sum | cut -c1-16)
list=$(printf '"%s", ' "${files[@]}")
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|[${list%, }]|" "$root/apps/web/sw.js" >"$site/sw.js"
# Compressed copies beside the files, for a server that sends them where the browser takes them.
for f in index.html manifest.webmanifest matchfire.js matchfire.wasm matchfire.data sw.js; do
  gzip -9 -n -k "$site/$f"
done

case "$mode" in
  serve)
    echo "web: open http://127.0.0.1:$port/ in a browser (Ctrl-C stops the server)"
    exec node "$root/tests/web/server.mjs" "$site" "$port"
    ;;
  test)
    exec bash "$root/tests/web/run.sh"
    ;;
esac
echo "web: built $site (bash scripts/web.sh --serve to play it)"
