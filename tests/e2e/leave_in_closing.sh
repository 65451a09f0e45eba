#!/usr/bin/env bash
# A story finished and left at once: plays a story's road up to the line starting with MARKER (the last goal of its
# third episode has just been met; the closing talk and the prop reward are still to come), then
# presses the back key during the closing talk. The story must already be stored: the savedata is
# checked right after the key, and again in the room the key leads to.
#   leave_in_closing.sh <zigarden-sim> <road.sim> <marker> <savedata after the key> <savedata in the room> [sim args...]
set -euo pipefail
sim=$1 road=$2 marker=$3 at_key=$4 in_room=$5
shift 5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
awk -v marker="$marker" 'index($0, marker) == 1 {found = 1} END {exit !found}' "$road" ||
    { echo "FAIL: no line starting with '$marker' in $road"; exit 1; }
{
    awk -v marker="$marker" 'index($0, marker) == 1 {exit} {print}' "$road"
    echo "wait 1"
    echo "save"
    echo "expectline save: $at_key"
    echo "key back"
    echo "wait 3"
    echo "scene"
    echo "expectline scene: MainScene"
    echo "save"
    echo "expectline save: $in_room"
} >"$tmp/leave.sim"
mkdir "$tmp/home"
exec "$sim" --writable "$tmp/home" "$@" --script "$tmp/leave.sim"
