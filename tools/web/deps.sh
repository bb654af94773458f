#!/usr/bin/env bash
# Builds the libraries the web build links, from Debian's source packages at the versions the
# desktop build uses, once, into a cache outside the clone:
#   ${VESK_WEB_CACHE:-${XDG_CACHE_HOME:-~/.cache}/vesk-web}/deps-<key>/{include,lib}
# The key is made of the compiler's version, each package's version, the flags and these build
# files, so a change to any of them builds afresh beside the old one, and an unchanged one is
# reused as it is. Only the parts the engine uses are built, for one thread. Prints the folder
# on its last line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/emscripten.sh"

cache="${VESK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vesk-web}"
mkdir -p "$cache"
# One build at a time in a cache that several clones share; a second waits for the first and
# then finds its libraries made.
exec 9>"$cache/.lock"
flock 9
jobs="${VESK_JOBS:-$(nproc)}"
# -O2 for the libraries that draw the first screen (SDL_image's pictures, FreeType's and SDL_ttf's
# glyphs), -Oz for the rest, which the first screen runs little or none of: smaller to download.
cflags="-O2 -ffunction-sections -fdata-sections"
small_cflags="-Oz -ffunction-sections -fdata-sections"
fast_steps=" sdl2_image freetype sdl2_ttf "

dev_packages=(libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfreetype-dev
              libpugixml-dev libbullet-dev librecast-dev)
# Header-only libraries, used as the system has them.
header_packages=(libglm-dev libstb-dev libtinygltf-dev nlohmann-json3-dev)
for p in "${header_packages[@]}"; do
  dpkg-query -W "$p" >/dev/null 2>&1 || { echo "deps: $p is not installed (bash tools/web/setup.sh installs it)" >&2; exit 1; }
done
mapfile -t sources < <(bash "$here/fetch-sources.sh" "$cache" "${dev_packages[@]}")
declare -A src_dir
for line in "${sources[@]}"; do
  read -r name version dir <<<"$line"
  src_dir[$name]="$dir"
done

# The folder's key: the compiler, the packages' versions and the flags. Each library in it is
# marked done with a key of its own build settings, so changing one library's settings builds
# that one again (and those after it) and leaves the rest.
key="$( { emcc --version | head -n 1; printf '%s\n' "${sources[@]%% /*}"; dpkg-query -W "${header_packages[@]}"; echo "$cflags $small_cflags $fast_steps"; } | sha256sum | cut -c1-16)"
prefix="$cache/deps-$key"
work="$cache/work-$key"
mkdir -p "$prefix" "$work"
log="$work/build.log"
rebuilt=0

common=(-G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)

step() {  # step NAME SOURCE-DIR cmake-args...
  local name="$1" src="$2"; shift 2
  local flags="$small_cflags"
  [[ "$fast_steps" != *" $name "* ]] || flags="$cflags"
  set -- -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" "$@"
  local stamp
  stamp="$prefix/.done-$name-$( { printf '%s\n' "$@"; [ "$src" != "$here/deps" ] || cat "$here/deps/CMakeLists.txt" "$here/deps/freetype/"*; } | sha256sum | cut -c1-16)"
  # A library built afresh means those built after it are built again on it.
  if [ -f "$stamp" ] && [ "$rebuilt" = 0 ]; then return 0; fi
  rebuilt=1
  rm -f "$prefix/.done-$name-"* "$prefix/.complete"
  rm -rf "${work:?}/$name"
  local start=$SECONDS
  echo "deps: building $name for the web into $prefix (log: $log)" >&2
  if ! { emcmake cmake -S "$src" -B "$work/$name" "${common[@]}" "$@" &&
         cmake --build "$work/$name" -j "$jobs" &&
         cmake --install "$work/$name"; } >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "deps: building $name failed (the whole log: $log)" >&2
    exit 1
  fi
  echo "deps: $name took $((SECONDS - start)) s" >&2
  sed -i "/^$name /d" "$prefix/build-times" 2>/dev/null || true
  echo "$name $((SECONDS - start))" >>"$prefix/build-times"
  touch "$stamp"
}

# SDL: video through WebGL, sound through Web Audio, events and timers; no threads, no devices
# the engine never opens. Its own SDL_iconv (UTF-8, UTF-16, UTF-32, UCS-2, UCS-4: all the engine
# converts between) rather than the C library's iconv, whose tables for the legacy CJK encodings
# would come along.
step sdl2 "${src_dir[libsdl2]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_SYSTEM_ICONV=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
  -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_LOADSO=OFF \
  -DSDL_OPENGL=OFF -DSDL_OFFSCREEN=OFF -DSDL_DISKAUDIO=OFF -DSDL_ATOMIC=ON
step freetype "$here/deps" -DPART=freetype -DSRC="${src_dir[freetype]}"
# SDL_ttf over FreeType alone: the engine lays its text out itself.
step sdl2_ttf "${src_dir[libsdl2-ttf]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a"
# SDL_image: PNG and JPEG through its stb_image, SVG through its nanosvg, PNG written by its miniz.
step sdl2_image "${src_dir[libsdl2-image]}" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SVG=ON \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JPG_SAVE=OFF
# SDL_mixer: WAV and its dr_libs/stb_vorbis decoders, nothing that needs another library.
step sdl2_mixer "${src_dir[libsdl2-mixer]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
step pugixml "${src_dir[pugixml]}" -DPUGIXML_BUILD_TESTS=OFF
step bullet "$here/deps" -DPART=bullet -DSRC="${src_dir[bullet]}"
step recast "$here/deps" -DPART=recast -DSRC="${src_dir[recastnavigation]}"
step headers "$here/deps" -DPART=headers -DHEADERS=/usr/include
# And SDL_image's SVG parser, the very copy its loader compiles in: the web's image backend parses
# a document with it and hands the shapes to the browser's canvas (copied each time: it is one
# file, and a library built afresh for it would rebuild those after it).
install -D -m 644 "${src_dir[libsdl2-image]}/nanosvg.h" "$prefix/include/nanosvg/nanosvg.h"

touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
