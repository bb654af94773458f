#!/usr/bin/env bash
# Lists the functions of the vesk program that run from its launch to the first screen and while
# that screen stands, as callgrind sees them, into app/start-order.txt; the program's link lays
# them out side by side (see app/CMakeLists.txt). Rerun it after large changes to the start:
#   tools/start-order.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
vesk="$build/app/vesk"
command -v valgrind >/dev/null || { echo "$0: valgrind is not installed" >&2; exit 1; }
[ -x "$vesk" ] || { echo "$0: no vesk program at $vesk (build it with tools/build.sh)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A first launch (an empty raster cache) on SDL's dummy drivers: the program's own code runs as
# in a window. The program ends on the signal and callgrind writes its profile then.
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy XDG_CACHE_HOME="$work/cache"
timeout -s TERM "${VESK_START_SECONDS:-30}" valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/profile" \
  "$vesk" --assets "$root/assets" --data "$work/data" >"$work/log" 2>&1 || true
[ -s "$work/profile" ] || { cat "$work/log" >&2; echo "$0: callgrind wrote no profile" >&2; exit 1; }

# Callgrind names each object and function in full once, then by number; the functions kept are
# those whose costs it lists under the program's own object. Sorted, so a rerun's changes read
# as a diff.
{
  echo "# The vesk program's functions that run at start, laid out together by the link so that"
  echo "# the start touches few pages of the program. Made by tools/start-order.sh; names no longer"
  echo "# in the program are passed over."
  awk -v program="$(readlink -f "$vesk")" '
    function named(line, table,   id, name) {
      id = line; sub(/\).*/, "", id); sub(/^\(/, "", id)
      name = line; if (sub(/^\([0-9]+\) /, "", name)) table[id] = name
      return table[id]
    }
    /^ob=/ { object = named(substr($0, 4), objects); next }
    /^cob=/ { named(substr($0, 5), objects); next }
    /^cfn=/ { named(substr($0, 5), functions); next }
    /^fn=/ {
      # A function met again inside its own recursion is named with a mark of the depth.
      name = named(substr($0, 4), functions); sub("\047[0-9]+$", "", name)
      if (object == program && name ~ /^[A-Za-z_][A-Za-z0-9_.]*$/) print name
    }
  ' "$work/profile" | sort -u
} >"$root/app/start-order.txt"
echo "$0: $(grep -vc '^#' "$root/app/start-order.txt") functions in app/start-order.txt"
