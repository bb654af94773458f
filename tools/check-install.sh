#!/usr/bin/env bash
# Installs a build folder's program into a fresh prefix, moves the prefix, and plays the moved
# program on the assets it finds from its own folder: check-install.sh BUILD_DIR
set -euo pipefail
build="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" --component Runtime >/dev/null
mv "$work/prefix" "$work/moved"
p="$work/moved"

desktop-file-validate "$p/share/applications/org.vesk.Vesk.desktop"
appstreamcli validate --no-net --explain "$p/share/metainfo/org.vesk.Vesk.metainfo.xml" >/dev/null
test -s "$p/share/icons/hicolor/scalable/apps/org.vesk.Vesk.svg"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$p/bin/vesk" --version
"$p/bin/vesk" story check "$p/share/vesk/Resources/Texts/SceneNodeFile.xml"
cd "$work"
"$p/bin/vesk" --headless --data "$work/data" --script "$root/tests/install/installed.script"
test -s "$work/installed-haylow.png"
echo "check-install: the moved install plays"
