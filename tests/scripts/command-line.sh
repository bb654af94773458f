#!/usr/bin/env bash
# The vesk program's command line: what each use prints and the exit status it ends with.
# command-line.sh VESK ASSETS
set -uo pipefail
vesk="$1" assets="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
touch "$tmp/file"
mkdir -p "$tmp/data"
failed=0
runner=()  # what the program is run through, when not directly

# expect STATUS TEXT ARGS...: the run ends with STATUS and its output holds TEXT.
expect() {
  local want="$1" text="$2"
  shift 2
  local out status
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY "${runner[@]}" "$vesk" "$@" 2>&1)"
  status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$text" <<<"$out"; then
    echo "command-line.sh: vesk $* ended with $status (wanted $want), output:" >&2
    echo "$out" >&2
    echo "  (wanted it to hold: $text)" >&2
    failed=1
  fi
}
# first_line TEXT ARGS...: the run's first output line is TEXT, nothing comes before it.
first_line() {
  local text="$1"
  shift
  local first
  first="$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= "$vesk" "$@" 2>&1 | head -n 1)"
  if [ "$first" != "$text" ]; then
    echo "command-line.sh: vesk $* begins with \"$first\", not \"$text\"" >&2
    failed=1
  fi
}

expect 0 "vesk story check [--assets DIR] FILE" --help
expect 0 "--ad-mode on|off" --help
first_line "vesk: cannot open a window: there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set); try --headless" --assets "$assets"
expect 2 "vesk: --screen: the screen size \"100000x100000\" is larger than 16384 pixels a side" --screen 100000x100000
expect 0 "vesk: no script: loaded the scene \"00-Start\", ran one frame and stopped" --headless --assets "$assets" --data "$tmp/data"
expect 2 "vesk: the persistent-data folder $tmp/file is not a folder" --headless --assets "$assets" --data "$tmp/file"
expect 2 "vesk: the assets folder $tmp/none does not exist" --headless --assets "$tmp/none"
expect 2 "vesk: the assets folder $tmp/file is not a folder" --headless --assets "$tmp/file"
expect 2 "$tmp: cannot read the file: it is a folder" story check --assets "$assets" "$tmp"
# With ad mode off the simulated host leaves the games out of ad mode: the paid character is
# granted at once, no reward video is asked for.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cat > "$tmp/ad-mode-off.script" <<'SCRIPT'
frames 3
click Button-Cat
click Button-StartGame
expect-host-call ADShowNative
click Button1
click Image-Ad/Button-Ok
expect-no-host-call
expect-time-scale 1
expect-visible SceneCharacterNode-Background yes
SCRIPT
expect 0 "script: 4 checks passed, 0 failed" --headless --assets "$assets" --data "$tmp/data" \
  --overlay "$root/tests/fixtures/story-placeholder" --host simulated --ad-mode off --script "$tmp/ad-mode-off.script"
# A data folder the player cannot write still plays: the stored preferences are read, changes
# stay in memory, and one line says so. Root writes anywhere, so as root the run is made as
# nobody when the program can be reached so.
as_player=()
if [ "$(id -u)" = 0 ]; then
  as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$tmp"
  command -v setpriv >/dev/null && "${as_player[@]}" "$vesk" --version >/dev/null 2>&1 || as_player=(skip)
fi
if [ "${as_player[*]}" != skip ]; then
  mkdir -p "$tmp/locked"
  printf '<PlayerPrefs>\n  <pref key="HasBeenShowChestPanel" type="int" value="7"/>\n</PlayerPrefs>\n' >"$tmp/locked/PlayerPrefs.xml"
  printf 'frames 2\nexpect-pref HasBeenShowChestPanel 7\n' >"$tmp/locked.script"
  chmod 555 "$tmp/locked" && chmod 644 "$tmp/locked.script"
  runner=("${as_player[@]}")
  expect 0 "the folder \"$tmp/locked\" cannot be written: Permission denied); they are kept in memory for this run" \
    --headless --assets "$assets" --data "$tmp/locked" --script "$tmp/locked.script"
  expect 0 "script: 1 checks passed, 0 failed" --headless --assets "$assets" --data "$tmp/locked" --script "$tmp/locked.script"
  runner=()
fi
exit "$failed"
