#!/usr/bin/env bash
# The text export against the PNG export and against Debian's ansilove (apt-get install
# ansilove), over every file under DIR, all held to one core: a directory export of every
# file in each format in one run, then one process for each file (as a script that
# converts file by file runs it) for the UTF-8 text, the PNG and ansilove's PNG. Files on
# which ansilove does not finish within 10 s are left out of every set and named.
#   bench/text_export.sh DIR [VEKVIEW]      (VEKVIEW: default build/release/vekview)
set -euo pipefail
dir=$1
vekview=$(realpath "${2:-build/release/vekview}")
out=$(mktemp -d /tmp/vektext-XXXXXX)
trap 'rm -rf "$out"' EXIT
core=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')

mapfile -t all < <(find "$dir" -type f | sort)
files=()
for f in "${all[@]}"; do
  if timeout 10 ansilove -q -b 9 -o "$out/probe.png" "$f" >/dev/null 2>&1 || [ $? -ne 124 ]; then
    files+=("$f")
  else
    echo "left out (ansilove does not finish): $f"
  fi
done
echo "${#files[@]} art files, $(cat "${files[@]}" | wc -c) bytes"

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

best() {  # the best of three runs
  local best="" t
  for _ in 1 2 3; do
    t=$(seconds "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

each_file() {  # each_file EXT: one vekview process for each file
  local i=0
  for f in "${files[@]}"; do
    "$vekview" --export="$out/each.$1" "$f"
    i=$((i + 1))
  done
}

ansilove_loop() {
  for f in "${files[@]}"; do ansilove -q -b 9 -o "$out/ansilove.png" "$f"; done
}

on_core() { taskset -c "$core" "$@"; }

declare -A batch
for format in png utf8 ans txt html; do
  batch[$format]=$(best on_core "$vekview" --export="$out/$format/" --export-format="$format" \
    --jobs=1 "${files[@]}")
done
state="$(declare -f each_file ansilove_loop); $(declare -p files out vekview)"
each_utf8=$(best on_core bash -c "$state; each_file utf8.ans")
each_png=$(best on_core bash -c "$state; each_file png")
each_ansilove=$(best on_core bash -c "$state; ansilove_loop")

per_file() { echo "1000 * $1 / ${#files[@]}" | bc -l; }
echo "one run of --export=DIR/ --jobs=1 (one core), all files:"
for format in png utf8 ans txt html; do
  printf '  %-5s %8.3f s  %6.2f ms a file  %6.1f%% of the PNG export  %8d bytes\n' "$format" \
    "${batch[$format]}" "$(per_file "${batch[$format]}")" \
    "$(echo "100 * ${batch[$format]} / ${batch[png]}" | bc -l)" "$(cat "$out/$format"/* | wc -c)"
done
echo "one process a file (one core):"
printf '  vekview --export=F.utf8.ans  %8.3f s  %6.2f ms a file\n' "$each_utf8" "$(per_file "$each_utf8")"
printf '  vekview --export=F.png       %8.3f s  %6.2f ms a file\n' "$each_png" "$(per_file "$each_png")"
printf '  ansilove -b 9 (PNG)          %8.3f s  %6.2f ms a file\n' "$each_ansilove" \
  "$(per_file "$each_ansilove")"
