#!/usr/bin/env bash
# Installs the Debian packages the web build and its browser tests need (beside the desktop's,
# tools/setup.sh), only when one is missing.
set -euo pipefail
PACKAGES=(
  emscripten nlohmann-json3-dev python3-fonttools
  chromium chromium-driver python3-selenium python3-pil
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "web setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
