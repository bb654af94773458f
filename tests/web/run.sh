#!/usr/bin/env bash
# The browser tests under CTest: builds the site (tools/web/build.sh reuses its cached
# dependencies) and plays the tours in headless Chromium:  run.sh VESK OUT
# Skipped (exit 77) only where emscripten is not installed, so the site cannot be built at all.
set -euo pipefail
vesk="$1" out="$2"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if ! command -v em++ >/dev/null; then
  echo "web: skipped: em++ (Debian's emscripten) is not installed, so the site cannot be built"
  exit 77
fi
site="$(bash "$root/tools/web/build.sh" | tail -n 1)"
exec /usr/bin/python3 "$root/tests/web/run.py" --site "$site" --vesk "$vesk" --out "$out"
