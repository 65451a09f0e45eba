#!/usr/bin/env bash
# Whole-game benchmark: runs zigarden-sim over the whole game, headless (or drawn offscreen with
# --render): every story's road of tests/e2e (Apple, Chameleon, Doctor, Mouse, train: each from the
# room through its episodes and back, the Chameleon one from the first launch through the tutorial)
# and the hub (launch, splash, loading, the opening scene, the room with its tutorial, both lesson
# tables, then a minute in the room while the boy talks), each run in a fresh writable directory.
# Reports, as the median of several runs (with the range):
#   - simulated seconds per wall second (simulated time: the frames run, at 1/60 s);
#   - the longest frame of play in wall time, and in the main thread's CPU time, over every scene but
#     the loading scene (whose sheets decode behind its own animation), with the scene it was in, and
#     the loading scene's longest frame apart (from ZG_SIM_FRAME_TIMES, see tools/sim/FrameTimes.h);
#   - the peak resident memory of the largest run.
#   bench/game_bench.sh [BUILD_DIR] [RUNS] [--render]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
render=${3:-}
sim="$build/tools/sim/zigarden-sim"
[[ -x "$sim" ]] || { echo "game_bench: build zigarden-sim first ($sim)"; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/hub.sim" <<'SIM'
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
# name|script|seed
roads=("hub|$work/hub.sim|1" "apple|$root/tests/e2e/apple_road.sim|7" "chameleon|$root/tests/e2e/chameleon_road.sim|1"
       "doctor|$root/tests/e2e/doctor_road.sim|1" "mouse|$root/tests/e2e/mouse_road.sim|1"
       "train|$root/tests/e2e/train_road.sim|1")

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
range() { printf '%s\n' "$@" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }

rates=() walls=() play_wall=() play_cpu=() load_wall=() peaks=() play_scene=""
for ((i = 0; i < runs; i++)); do
  frames=0 wall=0 peak=0
  : > "$work/times.all"
  for road in "${roads[@]}"; do
    IFS='|' read -r name script seed <<< "$road"
    home="$work/home.$name"
    rm -rf "$home" && mkdir -p "$home"
    out=$( { ZG_SIM_FRAME_TIMES="$work/times" /usr/bin/time -f "%e %M" \
             "$sim" $render --writable "$home" --seed "$seed" --script "$script" > "$work/out.$name"; } 2>&1 | tail -1) \
      || { echo "game_bench: the $name road failed (see its output below)"; tail -5 "$work/out.$name"; exit 1; }
    wall=$(awk -v a="$wall" -v b="${out% *}" 'BEGIN { print a + b }')
    peak=$(( ${out#* } > peak ? ${out#* } : peak ))
    frames=$(( frames + $(awk '$1 == "frames" { print $2 }' "$work/times") ))
    cat "$work/times" >> "$work/times.all"
  done
  rates+=("$(awk -v f="$frames" -v w="$wall" 'BEGIN { printf "%.0f", (w > 0 ? f / 60 / w : 0) }')")
  walls+=("$wall")
  peaks+=("$peak")
  # scene NAME frames N wall_ms_max X at_frame F cpu_ms_max Y
  read -r pw pc ps < <(awk '$1 == "scene" && $2 != "Loading" { if ($6 > w) { w = $6; s = $2 } if ($10 > c) c = $10 }
                           END { print w, c, s }' "$work/times.all")
  play_wall+=("$pw") play_cpu+=("$pc")
  play_scene="$ps"
  load_wall+=("$(awk '$1 == "scene" && $2 == "Loading" && $6 > w { w = $6 } END { print w + 0 }' "$work/times.all")")
done
simulated=$(awk -v f="$frames" 'BEGIN { printf "%.1f", f / 60 }')
printf 'game_bench (%s, %d runs, %d roads): %s s simulated in %s s wall (median; range %s)\n' \
  "${render:-headless}" "$runs" "${#roads[@]}" "$simulated" "$(median "${walls[@]}")" "$(range "${walls[@]}")"
printf '  %s simulated s per wall s (median; range %s)\n' "$(median "${rates[@]}")" "$(range "${rates[@]}")"
printf '  longest frame of play: %s ms wall (median; range %s; last run in %s), %s ms main-thread CPU (median; range %s)\n' \
  "$(median "${play_wall[@]}")" "$(range "${play_wall[@]}")" "$play_scene" "$(median "${play_cpu[@]}")" "$(range "${play_cpu[@]}")"
printf '  longest frame of the loading scene: %s ms wall (median; range %s)\n' "$(median "${load_wall[@]}")" "$(range "${load_wall[@]}")"
printf '  peak RSS of the largest road: %.1f MB (median)\n' "$(awk -v k="$(median "${peaks[@]}")" 'BEGIN { print k / 1024 }')"
