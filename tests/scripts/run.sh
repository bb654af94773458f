#!/usr/bin/env bash
# Runs one play script headless with a fresh persistent-data folder:
#   run.sh VESK ASSETS SCRIPT [COVERAGE [VESK-OPTION...]]
# COVERAGE: the file the run's coverage merges into ("" for none); the options after it go to
# the program as they stand (a screen size, a safe area).
#
# A script that is meant to fail says so in its first lines:
#   #! exit N            the exit status it must end with (default 0)
#   #! output TEXT       a text its output (standard output and error) must contain (any number)
# A script may also play on test assets laid over the game's:
#   #! overlay DIR       DIR/Resources shadows the resources store; DIR is relative to the
#                        project root (any number, the later above the earlier)
#   #! overlay-copy DIR  the same with a fresh copy of DIR, which the script may change
#                        (write-asset writes into the topmost overlay)
#   #! watch             the run reloads changed assets (--watch)
set -uo pipefail
vesk="$1" assets="$2" script="$3"
coverage=()
if [ -n "${4:-}" ]; then coverage=(--coverage "$4"); fi
extra=("${@:5}")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

overlays=()
copies=0
while IFS=' ' read -r how dir; do
  if [ ! -d "$root/$dir/Resources" ]; then
    echo "run.sh: $script names the overlay $dir, which has no Resources folder under $root" >&2
    exit 1
  fi
  if [ "$how" = "overlay-copy" ]; then
    copies=$((copies + 1))
    cp -r "$root/$dir" "$data/overlay-$copies"
    overlays+=(--overlay "$data/overlay-$copies")
  else
    overlays+=(--overlay "$root/$dir")
  fi
done < <(sed -n 's/^#! \(overlay\(-copy\)\{0,1\}\) \(.*\)$/\1 \3/p' "$script")
if grep -q '^#! watch$' "$script"; then extra+=(--watch); fi

want_exit="$(sed -n 's/^#! exit \(.*\)$/\1/p' "$script" | head -n 1)"
want_exit="${want_exit:-0}"

# Into files first and shown after: a tee in a process substitution may still be writing when
# the checks below read what it wrote.
"$vesk" --headless --assets "$assets" --data "$data/prefs" "${overlays[@]}" "${coverage[@]}" "${extra[@]}" --script "$script" >"$data/out" 2>"$data/err"
status=$?
cat "$data/out"
cat "$data/err" >&2
if [ "$status" != "$want_exit" ]; then
  echo "run.sh: $script ended with exit status $status, not $want_exit" >&2
  exit 1
fi
while IFS= read -r text; do
  # grep reads the files itself: behind a pipe, grep -q leaving at the first match could cut
  # the writer off, and pipefail would count that as no match.
  if ! grep -qF -- "$text" "$data/out" "$data/err"; then
    echo "run.sh: the output of $script does not contain: $text" >&2
    exit 1
  fi
done < <(sed -n 's/^#! output \(.*\)$/\1/p' "$script")
exit 0
