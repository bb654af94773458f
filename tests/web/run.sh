#!/usr/bin/env bash
# The browser tests under CTest, on the site the web.build test made:  run.sh VESK SITE OUT
# Skipped (exit 77) only where emscripten is not installed, so there can be no site at all.
set -euo pipefail
vesk="$1" site="$2" out="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if ! command -v em++ >/dev/null; then
  echo "web: skipped: em++ (Debian's emscripten) is not installed, so the site cannot be built"
  exit 77
fi
exec /usr/bin/python3 "$root/tests/web/run.py" --site "$site" --vesk "$vesk" --out "$out"
