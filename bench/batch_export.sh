#!/usr/bin/env bash
# A directory export of every art file under DIR in one run, beside Debian's ansilove
# (apt-get install ansilove) over the same files in a shell loop, both writing 9-dot cells
# to PNG, both held to one core; then the directory export on every core, and the time of
# one thumbnail. Files on which ansilove does not finish within 10 s (4.1.6 never ends on
# a file that holds only a SAUCE record) are left out of both sets and named.
#   bench/batch_export.sh DIR [VEKVIEW]      (VEKVIEW: default build/release/vekview)
set -euo pipefail
dir=$1
vekview=$(realpath "${2:-build/release/vekview}")
out=$(mktemp -d /tmp/vekbatch-XXXXXX)
trap 'rm -rf "$out"' EXIT
core=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')

mapfile -t all < <(find "$dir" -type f \( -iname '*.ans' -o -iname '*.asc' -o -iname '*.nfo' \
  -o -iname '*.diz' -o -iname '*.vek' \) | sort)
files=()
for f in "${all[@]}"; do
  if timeout 10 ansilove -q -b 9 -o "$out/probe.png" "$f" >/dev/null 2>&1 || [ $? -ne 124 ]; then
    files+=("$f")
  else
    echo "left out (ansilove does not finish): $f"
  fi
done
echo "${#files[@]} art files"

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

ansilove_loop() {
  mkdir -p "$out/ansilove"
  for f in "${files[@]}"; do
    ansilove -q -b 9 -o "$out/ansilove/$(basename "$f").png" "$f"
  done
}

best() {  # the best of three runs
  local best="" t
  for _ in 1 2 3; do
    t=$(seconds "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

one_worker=$(best taskset -c "$core" "$vekview" --export="$out/one/" --jobs=1 "${files[@]}")
loop=$(best taskset -c "$core" bash -c "$(declare -f ansilove_loop); $(declare -p files out); ansilove_loop")
every_core=$(best "$vekview" --export="$out/all/" "${files[@]}")
thumbnail=$(best bash -c "for i in \$(seq 20); do '$vekview' --export='$out/t.png' --thumbnail=256 '${files[0]}'; done")
printf 'vekview --export=DIR/ --jobs=1 (one core): %.3f s\n' "$one_worker"
printf 'ansilove in a shell loop (one core):       %.3f s (vekview takes %.1f%% of its time)\n' \
  "$loop" "$(echo "100 * $one_worker / $loop" | bc -l)"
printf 'vekview --export=DIR/ on %d cores:          %.3f s\n' "$(nproc)" "$every_core"
printf 'one thumbnail (256, %s):                    %.2f ms\n' "$(basename "${files[0]}")" \
  "$(echo "1000 * $thumbnail / 20" | bc -l)"
