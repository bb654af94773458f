#!/usr/bin/env bash
# Builds the web version (tools/web/build.sh) and serves the site on 127.0.0.1, printing the
# address: index.html plays the app, world.html the world sample. VESK_WEB_PORT picks the first
# port to try (8000); a taken one is skipped. Ctrl-C stops the server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
site="$(bash "$root/tools/web/build.sh" | tail -n 1)"
first="${VESK_WEB_PORT:-8000}"
port=""
for p in $(seq "$first" $((first + 50))); do
  if python3 -c "import socket, sys; s = socket.socket(); s.bind(('127.0.0.1', int(sys.argv[1])))" "$p" 2>/dev/null; then
    port="$p"
    break
  fi
done
if [ -z "$port" ]; then
  echo "web: no free port from $first to $((first + 50)) on 127.0.0.1 (VESK_WEB_PORT picks another)" >&2
  exit 1
fi
echo "web: playing at http://127.0.0.1:$port/  (the world sample: http://127.0.0.1:$port/world.html); Ctrl-C stops"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
