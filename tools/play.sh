#!/usr/bin/env bash
# Builds the game program into build/ (doing all set-up) and starts it; arguments go to vesk.
# Only the program and the libraries it links are built, and the compiler's output is shown
# only when the build fails.
#   VESK_BUILD_DIR=DIR   start the program built in DIR as it is, building nothing (the tests
#                        do this while their build folder may still be in use)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ -n "${VESK_BUILD_DIR:-}" ]; then
  dir="$VESK_BUILD_DIR"
else
  if [ ! -x "$root/build/app/vesk" ]; then echo "play.sh: building the game (the first time takes a few minutes)" >&2; fi
  dir="$(bash "$root/tools/build.sh" --quiet vesk | tail -n 1)"
fi
vesk="$dir/app/vesk"
if [ ! -x "$vesk" ]; then
  echo "play.sh: there is no program at $vesk" >&2
  exit 1
fi
exec "$vesk" --assets "$root/assets" "$@"
