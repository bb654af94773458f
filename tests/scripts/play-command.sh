#!/usr/bin/env bash
# The README's play command, tools/play.sh, on a build folder's program: it finds the program,
# passes its arguments on and plays the game; without a program it says where it looked.
#   play-command.sh BUILD_DIR
set -uo pipefail
build="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failed=0

out="$(cd "$tmp" && VESK_BUILD_DIR="$build" bash "$root/tools/play.sh" --headless --data "$tmp/data" \
         --script "$root/tests/scripts/play/first-command.script" 2>&1)"
status=$?
if [ "$status" != 0 ] || ! grep -qF "script: 3 checks passed, 0 failed" <<<"$out"; then
  echo "play-command.sh: tools/play.sh --headless --script ... ended with $status:" >&2
  echo "$out" >&2
  failed=1
fi

out="$(VESK_BUILD_DIR="$tmp/none" bash "$root/tools/play.sh" --headless 2>&1)"
status=$?
if [ "$status" = 0 ] || ! grep -qF "play.sh: there is no program at $tmp/none/app/vesk" <<<"$out"; then
  echo "play-command.sh: tools/play.sh with no program ended with $status:" >&2
  echo "$out" >&2
  failed=1
fi
exit "$failed"
