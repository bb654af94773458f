#!/usr/bin/env bash
# Builds the web version into build-web/site/: installs what is missing, builds the libraries
# from Debian's sources once into the cache outside the clone (tools/web/deps.sh), then the
# engine, framework, games and player for wasm, with the asset packages, the font subset and
# the page. Prints the site folder on its last line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$root/tools/setup.sh"
bash "$root/tools/web/setup.sh"
source "$root/tools/web/emscripten.sh"

deps="$(bash "$root/tools/web/deps.sh" | tail -n 1)"
dir="$root/build-web"
site="$dir/site"
jobs="${VESK_JOBS:-$(nproc)}"
flags=(-DCMAKE_BUILD_TYPE=Release -DVESK_WERROR=ON -DVESK_WEB_DEPS="$deps" -DVESK_SITE_DIR="$site"
       "-DCMAKE_CXX_FLAGS=-fwasm-exceptions" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
if command -v ccache >/dev/null; then flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
emcmake cmake -S "$root" -B "$dir/cmake" "${flags[@]}" >/dev/null
cmake --build "$dir/cmake" --target site -j "$jobs" >&2
# The app's assets split by scene, so the first screen needs only its own share.
python3 "$root/tools/web/split.py" "$site" >&2
# Last, over the finished site: the manifest, the icons and the offline worker named by its hash.
python3 "$root/tools/web/offline.py" "$site" >&2
echo "$site"
