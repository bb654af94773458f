#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (Release, with GCC), or into
# build-sanitize/ with --sanitize (Debug, with clang, under AddressSanitizer and UBSan). Both
# treat warnings as errors, so a warning only one compiler or optimisation level gives is caught
# here rather than in a user's build. Prints the build folder on its last line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/setup.sh"

dir="$root/build"
flags=(-DVESK_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-sanitize"
  flags+=(-DCMAKE_CXX_COMPILER=clang++ -DVESK_SANITIZE=ON -DVESK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
else
  flags+=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release)
fi
jobs="${VESK_JOBS:-$(nproc)}"
if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && command -v ccache >/dev/null; then
  flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# A folder first configured with the other compiler is configured afresh.
if [ -f "$dir/CMakeCache.txt" ]; then
  want="$(command -v "$(printf '%s\n' "${flags[@]}" | sed -n 's/^-DCMAKE_CXX_COMPILER=//p')")"
  have="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")"
  if [ "$(readlink -f "$want")" != "$(readlink -f "$have")" ]; then rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"; fi
fi
cmake -S "$root" -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" >&2
echo "$dir"
