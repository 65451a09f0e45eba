#!/usr/bin/env bash
# A killed zigarden-sim run cannot remove its temporary writable directory: the next run removes it,
# and leaves alone the directory of a run that is still going.
#   sim_killed_run.sh <zigarden-sim>
set -u
sim=$1
tmp=$(mktemp -d)
export TMPDIR=$tmp
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; ls -la "$tmp"; exit 1; }

# Starts a run that waits on its standard input (its pid in $run_pid) and waits until its temporary
# directory is locked (its name in $run_dir).
start_waiting_run() {
    local before
    before=$(ls "$tmp")
    local input="$tmp/input.${#pids[@]}"
    mkfifo "$input"
    "$sim" <"$input" >/dev/null 2>&1 &
    run_pid=$!
    pids+=("$run_pid")
    # Held open for writing by this shell, the input never ends while the run lives.
    exec {writer}>"$input"
    for _ in $(seq 100); do
        run_dir=$(ls "$tmp" | grep '^zigarden-sim\.' | grep -vxF -e "$before" || true)
        if [ -n "$run_dir" ] && [ -e "$tmp/$run_dir/.zigarden-sim.lock" ]; then return; fi
        sleep 0.1
    done
    fail "no locked temporary directory appeared"
}

start_waiting_run
killed=$run_dir
kill -9 "$run_pid"
wait "$run_pid" 2>/dev/null
[ -d "$tmp/$killed" ] || fail "the killed run's directory should still be there before the next run"
start_waiting_run
alive=$run_dir

echo "wait 0.1" > "$tmp/script.sim"
"$sim" --script "$tmp/script.sim" >/dev/null || fail "the next run failed"
[ -e "$tmp/$killed" ] && fail "the killed run's directory $killed was not removed"
[ -d "$tmp/$alive" ] || fail "the running run's directory $alive was removed"
left=$(ls "$tmp" | grep '^zigarden-sim\.' | grep -vxF "$alive" || true)
[ -z "$left" ] || fail "left behind: $left"
echo "ok"
