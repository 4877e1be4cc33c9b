#!/bin/bash
# The DOS view at size, each figure against its floor in the same run: the picker listing
# a directory of 100,000 entries against `ls -f` of it, and `--export` of one small file
# in that directory against the same file in a directory of six. Runs are interleaved
# round by round; each line gives the minimum and the median in ms.
# Run as root (with loop devices), it also lists cold: a fresh ext4 image (on a loop
# device that bypasses the host's page cache) is unmounted and mounted again before each
# cold run, which drops what the kernel remembered of it.
# Usage: bench/dos_view.sh [ROUNDS [BINARY]]   (after make bench, or a release build; BINARY
# measures another build, such as one of an earlier commit)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-11}
if [ $# -ge 2 ]; then
  bin=$2
  [ -x "$bin" ] || { echo "no such binary: $bin" >&2; exit 1; }
else
  bin=$top/build/bench/vekview
  [ -x "$bin" ] || bin=$top/build/release/vekview
  [ -x "$bin" ] || { echo "build first: make bench or make release" >&2; exit 1; }
fi
work=$(mktemp -d /tmp/vekdosview.XXXXXX)
loop_dev=
cleanup() {
  if mountpoint -q "$work/cold" 2>/dev/null; then umount "$work/cold"; fi
  if [ -n "$loop_dev" ]; then losetup -d "$loop_dev"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# 100,000 entries: 50,000 long names that need aliases, 49,990 short lower-case ones,
# 9 directories and the art file TOWER.ANS (its own DOS name) with tower2.ans beside it.
fill() {  # $1: directory
  mkdir -p "$1"
  (cd "$1" && seq -f 'A rather long picture name %05g.ans' 0 49999 | tr '\n' '\0' | xargs -0 touch &&
    seq -f 'p%07g.ans' 0 49989 | xargs touch &&
    mkdir dir1 dir2 dir3 dir4 dir5 dir6 dir7 dir8 dir9)
  printf '\033[1;33mA small picture\r\n\033[0m' >"$1/TOWER.ANS"
  mv "$1/p0049989.ans" "$1/tower2.ans"
  cp "$1/TOWER.ANS" "$1/tower2.ans"
}
fill "$work/big"
mkdir "$work/small"
cp "$work/big/TOWER.ANS" "$work/big/tower2.ans" "$work/small/"
touch "$work/small/a.ans" "$work/small/b.ans" "$work/small/c.ans" "$work/small/d.ans"
export VEKVIEW_DRIVES="C=/"

cold=no
if [ "$(id -u)" = 0 ] && command -v mkfs.ext4 >/dev/null && command -v losetup >/dev/null; then
  truncate -s 512M "$work/cold.img"
  mkfs.ext4 -q -N 200000 "$work/cold.img"
  if loop_dev=$(losetup --direct-io=on -f --show "$work/cold.img" 2>/dev/null); then
    mkdir "$work/cold"
    mount "$loop_dev" "$work/cold"
    fill "$work/cold/big"
    sync
    cold=yes
  else
    loop_dev=
  fi
fi

declare -A times
run() {  # $1: name of the figure; $2: directory to run in; the rest: the command
  local name=$1 dir=$2
  shift 2
  local start=$EPOCHREALTIME
  (cd "$dir" && "$@" >/dev/null 2>&1) || true
  local stop=$EPOCHREALTIME
  times[$name]+=" $(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.2f", (b - a) * 1000 }')"
}
remount() {
  umount "$work/cold"
  mount "$loop_dev" "$work/cold"
}
list=("$bin" --display=headless --no-sound --keys=Enter,Esc)
for _ in $(seq "$rounds"); do
  run "ls -f, 100,000 entries, warm" "$work" ls -f "$work/big"
  run "listing, 100,000 entries, warm" "$work/big" "${list[@]}"
  run "listing, 6 entries, warm" "$work/small" "${list[@]}"
  run "export TOWER.ANS, small directory" "$work/small" "$bin" --no-sound --export="$work/o.png" TOWER.ANS
  run "export TOWER.ANS, 100,000 entries" "$work/big" "$bin" --no-sound --export="$work/o.png" TOWER.ANS
  run "export tower2.ans, small directory" "$work/small" "$bin" --no-sound --export="$work/o.png" tower2.ans
  run "export tower2.ans, 100,000 entries" "$work/big" "$bin" --no-sound --export="$work/o.png" tower2.ans
  if [ "$cold" = yes ]; then
    remount
    run "ls -f, 100,000 entries, cold" "$work" ls -f "$work/cold/big"
    remount
    run "listing, 100,000 entries, cold" "$work/cold/big" "${list[@]}"
    remount
    run "export TOWER.ANS, 100,000 entries, cold" "$work/cold/big" "$bin" --no-sound --export="$work/o.png" TOWER.ANS
  fi
done

order=("ls -f, 100,000 entries, warm" "listing, 100,000 entries, warm" "listing, 6 entries, warm"
  "export TOWER.ANS, small directory" "export TOWER.ANS, 100,000 entries"
  "export tower2.ans, small directory" "export tower2.ans, 100,000 entries")
[ "$cold" = yes ] && order+=("ls -f, 100,000 entries, cold" "listing, 100,000 entries, cold"
  "export TOWER.ANS, 100,000 entries, cold")
echo "$rounds interleaved rounds (ms: min / median)"
for name in "${order[@]}"; do
  echo "${times[$name]}" | tr ' ' '\n' | sed '/^$/d' | sort -g |
    awk -v n="$name" '{ v[NR] = $1 } END { printf "  %-42s %8.2f / %8.2f\n", n, v[1], v[int((NR + 1) / 2)] }'
done
[ "$cold" = yes ] || echo "  (no cold figures: they need root, mkfs.ext4 and a loop device)"

# The start's work on the host, up to the start menu, in the small directory with this
# shell's PATH: the directories it reads in full (and their entries) and its system calls.
if command -v strace >/dev/null; then
  (cd "$work/small" && strace -f -o "$work/start.trace" "$bin" --display=headless --no-sound --keys= \
    >/dev/null 2>&1) || true
  reads=0
  entries=0
  while read -r dir; do
    reads=$((reads + 1))
    entries=$((entries + $(ls -fa "$dir" 2>/dev/null | wc -l)))
  done < <(grep -E 'openat\(.*O_DIRECTORY' "$work/start.trace" | grep -v ENOENT |
    sed -E 's/.*openat\(AT_FDCWD, "([^"]*)".*/\1/')
  echo "start to the menu: $reads directories read ($entries entries), $(grep -c . "$work/start.trace") system calls"
fi
