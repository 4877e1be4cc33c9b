#!/bin/bash
# System calls a second at rest in the terminal (tmux), --no-sound, as strace counts them
# over 3 s once the screen has come to rest: the view of a short piece (a wait for a key),
# the view of a tall one (the scroll loop, once its intro run is over) and the start menu
# (a loop of key tests). The floor is one wait a frame: 70 a second. Runs take turns,
# round by round; each line gives the minimum and the median.
# Usage: bench/rest_syscalls.sh [ROUNDS [BINARY]]   (after make bench or a release build)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
if [ $# -ge 2 ]; then bin=$2; else
  bin=$top/build/bench/vekview
  [ -x "$bin" ] || bin=$top/build/release/vekview
fi
[ -x "$bin" ] || { echo "build first: make bench or make release" >&2; exit 1; }
for tool in tmux strace; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh test)" >&2; exit 1; }
done
work=$(mktemp -d /tmp/vekrest.XXXXXX)
session=vekrest$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

measure() {  # $1: name, $2: arguments
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "cd '$top/data' && VEKVIEW_DRIVES='C=/' exec '$bin' --display=terminal --no-sound --graphics=cells $2"
  sleep 5  # the fade-in, and for the tall piece its intro run
  local pid
  pid=$(tmux display -p -t "$session" '#{pane_pid}')
  timeout -s INT 3 strace -c -f -p "$pid" -o "$work/strace" >/dev/null 2>&1 || true
  awk '/ total$/ { printf "%.0f\n", $4 / 3 }' "$work/strace" >>"$work/$1"
  tmux kill-session -t "$session"
}

for _ in $(seq "$rounds"); do
  measure short demo/SHORT.ANS
  measure tall demo/TOWER.ANS
  measure menu ""
done
for name in short tall menu; do
  sort -n "$work/$name" | awk -v name="$name" '{ v[NR] = $1 } END {
    printf "%-6s min %6d  median %6d system calls a second (floor 70: one wait a frame)\n",
           name, v[1], v[int((NR + 1) / 2)] }'
done
