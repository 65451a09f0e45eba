#!/usr/bin/env bash
# Whole-game benchmark: runs zigarden-sim over a scripted playthrough (launch, splash, loading, the
# opening scene, the room with its tutorial, both lesson tables, then a minute in the room while the boy
# talks) and reports simulated seconds per wall second and peak memory, as medians of several runs.
#   bench/game_bench.sh [BUILD_DIR] [RUNS] [--render]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
render=${3:-}
sim="$build/tools/sim/zigarden-sim"
[[ -x "$sim" ]] || { echo "game_bench: build zigarden-sim first ($sim)"; exit 2; }

script=$(mktemp)
trap 'rm -f "$script"' EXIT
cat > "$script" <<'SIM'
wait 5.5
tap 522 196
wait 3
tap 960 60
wait 2
tap 60 60
wait 2
tap 960 60
wait 2
wait 60
SIM
simulated=$(awk '$1 == "wait" { s += $2 } END { print s }' "$script")

walls=() rss=()
for ((i = 0; i < runs; i++)); do
  out=$( { /usr/bin/time -f "%e %M" "$sim" $render --script "$script" > /dev/null; } 2>&1 | tail -1)
  walls+=("${out% *}")
  rss+=("${out#* }")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
wall=$(median "${walls[@]}")
peak=$(median "${rss[@]}")
awk -v s="$simulated" -v w="$wall" -v m="$peak" -v r="$runs" -v mode="${render:-headless}" 'BEGIN {
  printf "game_bench (%s, %d runs): %.1f s simulated in %.2f s wall (median): %.0f simulated s per wall s; peak RSS %.1f MB\n",
         mode, r, s, w, (w > 0 ? s / w : 0), m / 1024 }'
