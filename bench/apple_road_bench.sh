#!/usr/bin/env bash
# The Apple road benchmark: runs zigarden-sim headless over tests/e2e/apple_road.sim (the story table's
# Apple cell through Apple 1, 2 and 3 and back to the room, seed 7, each run in a fresh writable
# directory) and reports simulated seconds per wall second, the median of several runs. The simulated
# time is the sum of the script's waits.
#   bench/apple_road_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
sim="$build/tools/sim/zigarden-sim"
script="$root/tests/e2e/apple_road.sim"
[[ -x "$sim" ]] || { echo "apple_road_bench: build zigarden-sim first ($sim)"; exit 2; }
simulated=$(awk '$1 == "wait" { s += $2 } END { print s }' "$script")

walls=()
for ((i = 0; i < runs; i++)); do
  home=$(mktemp -d)
  start=$(date +%s.%N)
  "$sim" --writable "$home" --seed 7 --script "$script" > /dev/null || { rm -rf "$home"; echo "apple_road_bench: the road failed"; exit 1; }
  end=$(date +%s.%N)
  rm -rf "$home"
  walls+=("$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")
done
wall=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }')
awk -v s="$simulated" -v w="$wall" -v r="$runs" 'BEGIN {
  printf "apple_road_bench (headless, %d runs): %.1f s simulated in %.3f s wall (median): %.0f simulated s per wall s\n",
         r, s, w, (w > 0 ? s / w : 0) }'
