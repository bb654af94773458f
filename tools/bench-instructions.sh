#!/usr/bin/env bash
# Instructions per call of the named functions of a benchmark, as callgrind counts them: a figure
# that, unlike times, does not move with the load of a shared machine. The functions are the
# benchmarks' out-of-line passes (see bench/bench_engine.cpp), so a figure is one pass.
#   tools/bench-instructions.sh build/bench/bench_engine PlainPass CallPass FramePass
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BENCHMARK_BINARY FUNCTION..." >&2
  exit 2
fi
bin="$1"
shift
command -v valgrind >/dev/null || { echo "$0: valgrind is not installed" >&2; exit 1; }
[ -x "$bin" ] || { echo "$0: no benchmark binary at $bin" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for fn in "$@"; do
  valgrind --tool=callgrind --callgrind-out-file="$out/$fn" --toggle-collect="*$fn(*" \
    "$bin" --benchmark_min_time=0.01 >/dev/null 2>"$out/$fn.log" || { cat "$out/$fn.log" >&2; exit 1; }
  # What was collected ran inside the function; its calls are summed from the call lines naming
  # it (callgrind names a function once, by number after that).
  awk -v fn="$fn" '
    /^(summary|totals):/ { total = $2 }
    /^c?fn=\(/ {
      id = $1; sub(/^c?fn=/, "", id)
      if (NF > 1) { name = $0; sub(/^c?fn=\([0-9]+\) /, "", name); names[id] = name }
      if ($0 ~ /^cfn=/) cur = id
    }
    /^calls=/ { n = $1; sub(/^calls=/, "", n); calls[cur] += n }
    END {
      for (id in calls) if (index(names[id], fn "(") > 0) count += calls[id]
      if (count == 0) { printf "%s: never called\n", fn; exit 1 }
      printf "%s: %.0f instructions per call (%d calls)\n", fn, total / count, count
    }' "$out/$fn"
done
