#!/usr/bin/env bash
# Builds (doing all set-up) and starts the game; arguments go to vesk.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$(bash "$root/tools/build.sh" | tail -n 1)"
exec "$dir/vesk" --assets "$root/assets" "$@"
