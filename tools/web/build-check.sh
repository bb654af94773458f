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
# Each page asks for its files as it is read: exactly its script and the program and packages
# its config names, so nothing is fetched twice or for nothing.
if ! python3 - "$site" <<'PY'
import json, re, sys
site, bad = sys.argv[1], False
for page in ("index.html", "world.html"):
    text = open(f"{site}/{page}", encoding="utf-8").read()
    config = json.loads(re.search(r'<script id="vesk-config" type="application/json">(.*?)</script>', text, re.S).group(1))
    wanted = {"page.js", config["program"] + ".js", config["program"] + ".wasm"} | {p["data"] for p in config["packages"]}
    asked = set(re.findall(r'<link rel="preload" href="([^"]+)"', text))
    if asked != wanted:
        print(f"web build: {page} asks ahead for {sorted(asked)}, but its config and script need {sorted(wanted)}", file=sys.stderr)
        bad = True
sys.exit(1 if bad else 0)
PY
then
  status=1
fi
[ "$status" = 0 ] && echo "web build: the site is in $site"
exit "$status"
