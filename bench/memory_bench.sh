#!/usr/bin/env bash
# Memory benchmark: zigarden-sim goes from the room into an episode and back (the story table's cells
# in turn: Chameleon 1, the animal train, Doctor 1, Apple 1, Mouse 1; back through the episode
# selector's back button), 100 times in one run and 1,000 times in another, each from a fresh writable
# directory, and reports the peak resident memory of each run (the median of several runs, with the
# range) and their difference: a game whose memory stays flat across scene changes gives the same peak
# after 1,000 round trips as after 100. Then the same 100 round trips drawn offscreen (--render, as the
# desktop game draws: every picture uploaded to the GPU) against headless.
#   bench/memory_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
sim="$build/tools/sim/zigarden-sim"
[[ -x "$sim" ]] || { echo "memory_bench: build zigarden-sim first ($sim)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A child past the tutorial (music on, tutorial off, nothing passed), into the room, then N round trips.
script() {
  echo "progress 01010101010000000000000000000000000000000100000000000000"
  printf 'wait 4.6\ntapnode main/main_yuan.png\nwait 1.2\n'
  for ((r = 0; r < $1; r++)); do
    printf 'tap 972 52\nwait 0.6\ntapnode story_cell%d.png\nwait 2.5\n' $((r % 5))
    printf 'tapnode doctor/select_back.png\nwait 2.5\nscene\nexpectline scene: MainScene\n'
  done
}
script 100 > "$work/100.sim"
script 1000 > "$work/1000.sim"

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
range() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.1f-%.1f", lo / 1024, hi / 1024 }'; }
# Peak RSS in KB of one run.
peak() {
  local home="$work/home"
  rm -rf "$home" && mkdir -p "$home"
  { /usr/bin/time -f "%M" "$sim" $2 --writable "$home" --script "$work/$1.sim" > "$work/out"; } 2>&1 | tail -1 \
    || { echo "memory_bench: the run of $1 round trips failed" >&2; tail -3 "$work/out" >&2; exit 1; }
}

p100=() p1000=() drawn=()
for ((i = 0; i < runs; i++)); do
  p100+=("$(peak 100 "")")
  p1000+=("$(peak 1000 "")")
  drawn+=("$(peak 100 --render)")
done
m100=$(median "${p100[@]}") m1000=$(median "${p1000[@]}") md=$(median "${drawn[@]}")
awk -v a="$m100" -v b="$m1000" -v d="$md" -v r="$runs" -v ra="$(range "${p100[@]}")" -v rb="$(range "${p1000[@]}")" \
    -v rd="$(range "${drawn[@]}")" 'BEGIN {
  printf "memory_bench (%d runs, peak RSS, median and range):\n", r
  printf "  headless, 100 round trips:   %6.1f MB (%s)\n", a / 1024, ra
  printf "  headless, 1,000 round trips: %6.1f MB (%s): %+.1f MB from 100\n", b / 1024, rb, (b - a) / 1024
  printf "  drawn, 100 round trips:      %6.1f MB (%s): %+.1f MB from headless\n", d / 1024, rd, (d - a) / 1024 }'
