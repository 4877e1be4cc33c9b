#!/bin/sh
# Records what a build of vekview shows, hears and exports for a fixed set of runs, so two
# builds can be compared byte for byte (the DOS behaviour must not move when the code under
# it is rearranged):
#
#   scripts/golden-runs.sh BINARY OUTDIR [ART...]
#   diff -r OUTDIR-before OUTDIR-after
#
# Each art file (default: the demo collection) is viewed headless with a key script that
# runs the intro, scrolls, bounces and leaves, with a JSON, PNG and text dump, a frame log
# and an audio capture; the demo collection is also browsed from the start menu; every file
# is exported with 8- and 9-dot cells. The settings are the DOS program's own (the shipped
# settings file with the sound card set to none for the viewing runs), and every run uses
# the virtual clock and a fixed seed, so a run is repeatable.
set -eu
bin=$(realpath "$1")
out=$(realpath -m "$2")
shift 2
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program directory: the marker, the settings and the music data file.
mkdir -p "$work/prog" "$work/art"
cp "$src/data/VekVIEW.EXB" "$work/prog/"
cp "$(dirname "$bin")/VekVIEW.DAT" "$work/prog/" 2>/dev/null || cp "$src/data/VekVIEW.DAT" "$work/prog/"
# The settings as shipped without the extensions (the DOS program), the [SOUND] card as
# none: what is compared is the picture.
sed -e "s/^SOUNDCARD = 1/SOUNDCARD = 8/" -e "/^\[BEYONDDOS\]/,\$d" "$src/data/VekVIEW.INI" > "$work/prog/VekVIEW.INI"
# The same with the sound card, for the one run that records the music.
sed "/^\[BEYONDDOS\]/,\$d" "$src/data/VekVIEW.INI" > "$work/prog-music.ini"

if [ "$#" -eq 0 ]; then
  set -- "$src"/data/demo/*.* "$src"/data/demo/MORE/*.*
fi
i=0
for art in "$@"; do
  i=$((i + 1))
  name=$(printf '%02d-%s' "$i" "$(basename "$art")")
  # A DOS name for the copy: the runs see the same file whatever it was called.
  ext=$(printf '%s' "${art##*.}" | tr 'a-z' 'A-Z' | cut -c1-3)
  cp "$art" "$work/art/F$i.$ext"
  (cd "$work/prog" && VEKVIEW_DRIVES="C=$work" HOME="$work" "$bin" --display=headless --seed=1 \
    --keys='wait=4000,PgDn,PgDn,wait=1500,Down,Down,Down,wait=2500,Up,PgUp,wait=2500,End,wait=300,Home,wait=300,Esc' \
    --dump="$out/$name.json" --frames="$out/$name.frames" --audio-out="$out/$name.wav" \
    "C:\\ART\\F$i.$ext" >"$out/$name.out" 2>"$out/$name.err"; echo "exit $?" >>"$out/$name.out") || true
  (cd "$work/prog" && VEKVIEW_DRIVES="C=$work" HOME="$work" "$bin" --display=headless --seed=1 \
    --keys='wait=4000,PgDn,wait=1000,snap,Esc' --dump="$out/$name.png" \
    "C:\\ART\\F$i.$ext" >/dev/null 2>&1) || true
  (cd "$work/prog" && VEKVIEW_DRIVES="C=$work" HOME="$work" "$bin" --display=headless --seed=1 \
    --keys='wait=4000,End,wait=500,snap,Esc' --dump="$out/$name.txt" \
    "C:\\ART\\F$i.$ext" >/dev/null 2>&1) || true
  for w in 8 9; do
    (cd "$work/prog" && VEKVIEW_DRIVES="C=$work" HOME="$work" "$bin" --cell-width=$w \
      --export="$out/$name.export$w.png" "$work/art/F$i.$ext" >/dev/null 2>"$out/$name.export$w.err") || true
  done
done

# The demo collection browsed from the start menu, with the music.
mkdir -p "$work/browse"
cp -r "$src/data/demo/." "$work/browse/"
cp "$work/prog/VekVIEW.EXB" "$work/prog/VekVIEW.DAT" "$work/browse/"
cp "$work/prog-music.ini" "$work/browse/VekVIEW.INI"
(cd "$work/browse" && VEKVIEW_DRIVES="C=$work" HOME="$work" "$bin" --display=headless --seed=7 \
  --keys='wait=2500,Down,Enter,wait=3000,Down,Down,Enter,wait=5000,PgDn,wait=1000,Esc,wait=2000,End,Enter,wait=3000,Home,Down,Enter,wait=3000,Esc,wait=2000,Esc,wait=4000' \
  --dump="$out/browse.json" --frames="$out/browse.frames" --audio-out="$out/browse.wav" \
  >"$out/browse.out" 2>"$out/browse.err"; echo "exit $?" >>"$out/browse.out") || true
echo "recorded $i art files and the browse run in $out"
