#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (Release, with GCC), or into
# build-sanitize/ with --sanitize (Debug, with clang, under AddressSanitizer and UBSan). Both
# treat warnings as errors, so a warning only one compiler or optimisation level gives is caught
# here rather than in a user's build. Prints the build folder on its last line.
#   build.sh [--sanitize] [--quiet] [TARGET...]
# TARGETs build only those targets and what they link (everything without any). --quiet keeps
# the compiler's output to itself unless the build fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

dir="$root/build"
flags=(-DVESK_WERROR=ON)
sanitize=0 quiet=0 targets=()
for a in "$@"; do
  case "$a" in
    --sanitize) sanitize=1 ;;
    --quiet) quiet=1 ;;
    -*) echo "build.sh: unknown option $a" >&2; exit 2 ;;
    *) targets+=(--target "$a") ;;
  esac
done

bash "$root/tools/setup.sh"
if [ "$sanitize" = 1 ]; then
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
if [ "$quiet" = 1 ]; then
  mkdir -p "$dir"
  log="$dir/build.log"
  if ! cmake --build "$dir" -j "$jobs" "${targets[@]}" >"$log" 2>&1; then
    cat "$log" >&2
    echo "build.sh: the build failed; its whole output is above and in $log" >&2
    exit 1
  fi
else
  cmake --build "$dir" -j "$jobs" "${targets[@]}" >&2
fi
echo "$dir"
