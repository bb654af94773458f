#!/usr/bin/env bash
# Builds the Debian package from a built folder and checks it as a packager would; then builds
# the sample game samples/hello against the installed engine and framework and plays it:
# package.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# The package: its control fields and files, then the program unpacked into a folder of its
# own, which must find its assets there rather than anywhere on this machine.
rm -f "$build"/vesk_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/vesk_*.deb)"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb" > "$work/contents"
for f in ./usr/bin/vesk ./usr/share/vesk/Scenes/BuildList.xml ./usr/share/vesk/Resources/Texts/SceneNodeFile.xml \
         ./usr/share/applications/org.vesk.Vesk.desktop ./usr/share/metainfo/org.vesk.Vesk.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/org.vesk.Vesk.svg; do
  grep -q " $f\$" "$work/contents" || { echo "package.sh: $deb lacks $f" >&2; exit 1; }
done
if grep -qE '\./usr/(include|lib)/' "$work/contents"; then
  echo "package.sh: $deb holds development files" >&2
  exit 1
fi
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 libpugixml1v5 libcurl4 libgvc6; do
  grep -q "$lib" <<< "$depends" || { echo "package.sh: Depends lacks $lib: $depends" >&2; exit 1; }
done
dpkg-deb -x "$deb" "$work/unpacked"
"$work/unpacked/usr/bin/vesk" --version
"$work/unpacked/usr/bin/vesk" story check "$work/unpacked/usr/share/vesk/Resources/Texts/SceneNodeFile.xml"
(cd "$work" && "$work/unpacked/usr/bin/vesk" --headless --data "$work/data" --script "$root/tests/install/installed.script")

# A game of one's own on the installed CMake package.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$root/samples/hello" -B "$work/hello" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/hello" -j "${VESK_JOBS:-$(nproc)}" >/dev/null
(cd "$work" && "$work/hello/hello" --headless --data "$work/hello-data" --script "$root/samples/hello/hello.script")
echo "package.sh: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) checked; samples/hello built on the installed package and played"
