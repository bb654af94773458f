#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or build-sanitize/
# with --sanitize). Prints the build folder on its last line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/setup.sh"

dir="$root/build"
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-sanitize"
  flags+=(-DVESK_SANITIZE=ON -DVESK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
fi
jobs="${VESK_JOBS:-$(nproc)}"
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" >&2
echo "$dir"
