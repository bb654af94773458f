# Sourced by the web build's scripts: makes sure Debian's emscripten is there, or says what to do.
if ! command -v emcc >/dev/null || ! command -v emcmake >/dev/null; then
  echo "web build: emscripten's emcc/emcmake are not found; install them with: bash tools/web/setup.sh" >&2
  exit 1
fi
if ! emcc --version >/dev/null 2>&1; then
  echo "web build: emcc is installed but does not run (emcc --version failed):" >&2
  emcc --version >&2 || true
  exit 1
fi
# emcc runs its JavaScript tools on node with Debian's node-acorn, which Debian's own node finds
# in /usr/share/nodejs; a node installed from elsewhere looks only where NODE_PATH says.
if [ -d /usr/share/nodejs ]; then export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"; fi
