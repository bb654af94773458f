#!/usr/bin/env bash
# Measures Vesk in a real window beside the floor program, LÖVE and Ren'Py: installs what the
# measurements need when it is missing, then runs tools/perf/perf.py with the same words
# (--quick, --rounds N, --work DIR, --display :N, --vesk PATH, --assets DIR, --only ..., --help).
# These are tools for measuring, not for building or playing, so they are not in tools/setup.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

PACKAGES=(
  xvfb xdotool imagemagick x11-utils libx11-dev libxext-dev libxtst-dev
  love renpy renpy-thequestion
  gcc libsdl2-dev libsdl2-ttf-dev fontconfig fonts-wqy-microhei
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then missing+=("$p"); fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  echo "perf: installing ${missing[*]}" >&2
  # The package lists are fetched only when the ones at hand do not have what is missing.
  if ! $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null; then
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
fi

# Debian's own Python: Ren'Py's modules are installed for it, and the harness needs nothing else.
exec /usr/bin/python3 "$here/perf.py" "$@"
