#!/usr/bin/env bash
# Installs every Debian 12 package the project needs, only when one is missing.
# The list lives here and nowhere else.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config git lld
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev libjpeg-dev
  libfontconfig-dev fonts-wqy-microhei
  libpugixml-dev libglm-dev libcurl4-openssl-dev
  libbullet-dev librecast-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb sox
  librsvg2-bin
  dpkg-dev file desktop-file-utils appstream
  libstb-dev libtinygltf-dev
  libgraphviz-dev
  python3-fonttools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
