#!/usr/bin/env bash
# Crash safety of the save: the game toggles the opening scene's music switch again and again (each
# toggle saves the savedata) and is killed with SIGKILL at a random moment, many times over, in a few
# writable directories at once. After every kill the savedata must be exactly 28 bytes and hold one of
# the two states the toggles write (never a torn or empty file); every launch that gets as far as a
# save must have removed the temporary files the killed runs before it left; a last, unkilled launch
# leaves no temporary file at all.
#   save_kill.sh <zigarden-sim> <resources> [KILLS [SECONDS]]
# KILLS (default 300) is spread over the lanes; SECONDS (default 30) bounds the whole run, so a slow
# build (a sanitizer tree) makes fewer kills rather than a long test. It fails when too few kills land
# after a save to have tested anything.
set -u
sim=$1
resources=$2
kills=${3:-300}
seconds=${4:-30}
lanes=4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The launch (splash, loading scene, opening scene) and then the music switch toggled, each toggle a save.
script() {
    echo "wait 4.2"
    for _ in $(seq "$1"); do
        echo "tap 974 536"
        echo "wait 0.02"
    done
}
script 1 >"$tmp/one.sim"
script 2 >"$tmp/two.sim"
script 40 >"$tmp/many.sim"
{ echo "wait 4.2"; echo "scene"; echo "expectline scene: KaiChang"; } >"$tmp/launch.sim"

# The two states: after an odd and after an even number of toggles from a first run.
for name in one two; do
    mkdir "$tmp/ref_$name"
    "$sim" --resources "$resources" --writable "$tmp/ref_$name" --script "$tmp/$name.sim" >/dev/null 2>&1 ||
        fail "the reference run $name failed"
    [ "$(stat -c %s "$tmp/ref_$name/savedata")" = 28 ] || fail "the reference run $name saved no 28-byte file"
done
cmp -s "$tmp/ref_one/savedata" "$tmp/ref_two/savedata" && fail "toggling the music saved the same state twice"
start=$(date +%s%N)
"$sim" --resources "$resources" --writable "$tmp/ref_two" --script "$tmp/launch.sim" >/dev/null 2>&1 ||
    fail "the game does not reach the opening scene"
launch_ms=$((($(date +%s%N) - start) / 1000000))

# How long an unkilled run of the toggles takes. The kills fall from late in the launch (a few before
# its first save) to the end of the toggles, so that most of them land among the saves.
start=$(date +%s%N)
mkdir "$tmp/calibrate"
"$sim" --resources "$resources" --writable "$tmp/calibrate" --script "$tmp/many.sim" >/dev/null 2>&1 ||
    fail "the toggling run failed"
span_ms=$((($(date +%s%N) - start) / 1000000))
first_ms=$((launch_ms * 3 / 4))
[ "$span_ms" -gt "$first_ms" ] || span_ms=$((first_ms + 1))

temporaries() { find "$1" -maxdepth 1 -name '.savedata.tmp.*' -printf '%f\n' | sort; }

# One lane: kills runs in its own writable directory until it has made its share or the time is up.
# Writes "<kills> <kills after a save> <temporary files seen>" to $dir/result.
lane() {
    local dir=$1 share=$2 deadline=$3
    local done=0 saved=0 seen=0 before after left pid delay
    mkdir "$dir"
    cp "$tmp/ref_two/savedata" "$dir/savedata"
    left=""
    while [ "$done" -lt "$share" ] && [ "$(date +%s)" -lt "$deadline" ]; do
        before=$(stat -c %i "$dir/savedata")
        delay=$((RANDOM * 32768 + RANDOM))
        delay=$((first_ms + delay % (span_ms - first_ms)))
        "$sim" --resources "$resources" --writable "$dir" --script "$tmp/many.sim" >/dev/null 2>&1 &
        pid=$!
        sleep "$((delay / 1000)).$(printf %03d $((delay % 1000)))"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        done=$((done + 1))
        [ -f "$dir/savedata" ] || { echo "kill $done (after ${delay} ms): the savedata is gone" >"$dir/result"; return; }
        if [ "$(stat -c %s "$dir/savedata")" != 28 ]; then
            echo "kill $done (after ${delay} ms): the savedata is $(stat -c %s "$dir/savedata") bytes" >"$dir/result"
            return
        fi
        if ! cmp -s "$dir/savedata" "$tmp/ref_one/savedata" && ! cmp -s "$dir/savedata" "$tmp/ref_two/savedata"; then
            echo "kill $done (after ${delay} ms): the savedata is neither state: $(od -An -tx1 "$dir/savedata")" >"$dir/result"
            return
        fi
        after=$(stat -c %i "$dir/savedata")
        if [ "$after" != "$before" ]; then
            # This run saved, so its launch came first: the temporaries of the runs before are gone.
            saved=$((saved + 1))
            for name in $left; do
                if [ -e "$dir/$name" ]; then
                    echo "kill $done: the launch left the dead writer's $name" >"$dir/result"
                    return
                fi
            done
            left=""
        fi
        for name in $(temporaries "$dir"); do
            case " $left " in *" $name "*) ;; *) left="$left $name"; seen=$((seen + 1)) ;; esac
        done
    done
    # A last launch, not killed, removes every temporary file left and keeps the last state.
    if ! "$sim" --resources "$resources" --writable "$dir" --script "$tmp/launch.sim" >/dev/null 2>&1; then
        echo "the launch after the kills failed" >"$dir/result"
        return
    fi
    if [ -n "$(temporaries "$dir")" ]; then
        echo "the launch after the kills left $(temporaries "$dir" | tr '\n' ' ')" >"$dir/result"
        return
    fi
    echo "$done $saved $seen" >"$dir/result"
}

deadline=$(($(date +%s) + seconds))
share=$(((kills + lanes - 1) / lanes))
for i in $(seq "$lanes"); do lane "$tmp/lane$i" "$share" "$deadline" & done
wait

total=0 total_saved=0 total_seen=0
for i in $(seq "$lanes"); do
    read -r a b c <"$tmp/lane$i/result"
    case "$a" in ''|*[!0-9]*) fail "lane $i: $a $b $c" ;; esac
    total=$((total + a)) total_saved=$((total_saved + b)) total_seen=$((total_seen + c))
done
echo "kills: $total (after a save: $total_saved; temporary files left by a kill: $total_seen; kills from ${first_ms} to ${span_ms} ms)"
[ "$total_saved" -ge 20 ] || fail "only $total_saved kills came after a save: the test tested too little"
echo "ok"
