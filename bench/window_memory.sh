#!/bin/bash
# Resident memory of the window front end against the terminal front end (the floor), each
# showing the same art at rest with the music off: the window on an X server of its own
# (Xvfb), the terminal in tmux. Runs take turns, round by round; each line gives the
# minimum and the median in MB (VmRSS), and the window's libraries of OpenGL still mapped.
# Usage: bench/window_memory.sh [ROUNDS [BINARY]]   (after make bench or a release build)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
if [ $# -ge 2 ]; then bin=$2; else
  bin=$top/build/bench/vekview
  [ -x "$bin" ] || bin=$top/build/release/vekview
fi
[ -x "$bin" ] || { echo "build first: make bench or make release" >&2; exit 1; }
for tool in Xvfb xdotool tmux; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh test)" >&2; exit 1; }
done
art=$top/data/demo/SHORT.ANS
work=$(mktemp -d /tmp/vekmemory.XXXXXX)
session=vekmemory$$
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  tmux kill-session -t "$session" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")

rss_mb() {  # $1: pid
  awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

window_run() {
  (cd "$top/data" && VEKVIEW_DRIVES='C=/' exec "$bin" --display=window --no-sound "$art" >/dev/null 2>&1) &
  local pid=$!
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^vekview$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 2  # the fade-in
  rss_mb "$pid" >>"$work/window"
  echo >>"$work/window"
  grep -cE 'libLLVM|swrast|libGLX_mesa|libgallium|dri/' "/proc/$pid/maps" >>"$work/gl_maps" || true
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

terminal_run() {
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "cd '$top/data' && VEKVIEW_DRIVES='C=/' exec '$bin' --display=terminal --no-sound --graphics=cells '$art'"
  sleep 2
  local pid
  pid=$(tmux display -p -t "$session" '#{pane_pid}')
  rss_mb "$pid" >>"$work/terminal"
  echo >>"$work/terminal"
  tmux kill-session -t "$session"
}

for _ in $(seq "$rounds"); do
  window_run
  terminal_run
done

summary() {  # $1: name, $2: file
  sort -n "$2" | awk -v name="$1" '{ v[NR] = $1 } END {
    printf "%-10s min %6.1f MB  median %6.1f MB  (%d runs)\n", name, v[1], v[int((NR + 1) / 2)], NR }'
}
summary window "$work/window"
summary terminal "$work/terminal"
echo "OpenGL library mappings left in the window: $(sort -n "$work/gl_maps" | tail -1)"
