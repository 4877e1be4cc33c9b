#!/bin/bash
# What a fade-in costs a terminal that speaks the kitty graphics protocol: vekview shows
# each demo piece with --graphics=kitty in tmux (which takes the bytes and shows nothing of
# them), and its frame log gives the bytes of every frame. For each piece: the bytes of the
# fade (its first frame to the last frame whose colours changed), how many frames it took,
# and its floor: the largest of those frames (the picture, sent once) and 100 bytes for
# each other step.
# Usage: bench/kitty_fade.sh [BINARY]   (after make bench or a release build)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then bin=$1; else
  bin=$top/build/bench/vekview
  [ -x "$bin" ] || bin=$top/build/release/vekview
fi
[ -x "$bin" ] || { echo "build first: make bench or make release" >&2; exit 1; }
command -v tmux >/dev/null || { echo "needs tmux" >&2; exit 1; }
work=$(mktemp -d /tmp/vekfade.XXXXXX)
session=vekfade$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT

for art in SHORT.ANS SUNSET.ANS DEEPSEA.ANS TOWER.ANS; do
  log=$work/$art.jsonl
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "cd '$top/data' && VEKVIEW_DRIVES='C=/' exec '$bin' --display=terminal --graphics=kitty --no-sound --frames='$log' demo/$art"
  sleep 2.5  # the fade takes 32 steps of 25 ms
  tmux send-keys -t "$session" Escape
  sleep 0.5
  tmux kill-session -t "$session" 2>/dev/null || true
  # The fade: from the first frame to the last one whose colours changed within 1.5 s.
  awk -v art="$art" '
    /"tty_bytes"/ {
      t = $0; sub(/.*"t_ms": /, "", t); sub(/,.*/, "", t)
      b = $0; sub(/.*"tty_bytes": /, "", b); sub(/[,}].*/, "", b)
      n++; time[n] = t + 0; bytes[n] = b + 0; dac[n] = ($0 ~ /"dac_changed": true/)
    }
    END {
      last = 1
      for (i = 1; i <= n; i++) if (dac[i] && time[i] - time[1] < 1500) last = i
      total = 0; largest = 0
      for (i = 1; i <= last; i++) { total += bytes[i]; if (bytes[i] > largest) largest = bytes[i] }
      printf "%-12s fade %8d bytes in %2d frames; floor %7d (the picture %d, 100 a step)\n",
             art, total, last, largest + 100 * (last - 1), largest
    }' "$log"
done
