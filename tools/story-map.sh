#!/usr/bin/env bash
# Draws the shipped story's map, coloured by what the game's play scripts reach, into
# docs/story-map.svg (the README's picture): tools/story-map.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
vesk="$build/app/vesk"
story="$root/assets/Resources/Texts/SceneNodeFile.xml"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
for script in "$root"/tests/scripts/*.script; do
  (cd "$work" && bash "$root/tests/scripts/run.sh" "$vesk" "$root/assets" "$script" "$work/story.coverage" >/dev/null 2>&1) ||
    echo "story-map: $(basename "$script") did not pass; its coverage counts all the same" >&2
done
"$vesk" story coverage "$story" "$work/story.coverage" | grep -E '^total:'
"$vesk" story graph --format svg --coverage "$work/story.coverage" -o "$root/docs/story-map.svg" "$story"
