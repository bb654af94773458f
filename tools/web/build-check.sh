#!/usr/bin/env bash
# The web build under CTest: builds the site with tools/web/build.sh (the libraries come from the
# cache after the first run) and checks it holds what a static host serves: both pages, the
# program, and each page's asset package with its loader. The browser tests play it afterwards.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
site="$(bash "$root/tools/web/build.sh" | tail -n 1)"
status=0
for f in index.html world.html vesk.js vesk.wasm app.data app.data.js world.data world.data.js; do
  if [ ! -s "$site/$f" ]; then
    echo "web build: $site/$f is missing or empty" >&2
    status=1
  fi
done
if [ -s "$site/vesk.wasm" ] && [ "$(head -c 4 "$site/vesk.wasm" | od -An -tx1 | tr -d ' ')" != "0061736d" ]; then
  echo "web build: $site/vesk.wasm is not a WebAssembly module" >&2
  status=1
fi
[ "$status" = 0 ] && echo "web build: the site is in $site"
exit "$status"
