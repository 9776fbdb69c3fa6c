#!/usr/bin/env bash
# Photographs every screen a player meets, at the phone size and at twice it:
# the board with its HUD, the fight with the camera on the second section,
# the win screen, the settings panel and the privacy text.
#
#   tools/screens/take.sh [OUTDIR] [BINARY]     (default docs/screens, the release build)
#
# The saves come from the bot playing the first three levels headless, so the
# shots show level 4 (three sections) with a board of three fighters; the
# fight and win frames are read off a recording of the bot's level 4.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$here/docs/screens}
bin=${2:-$here/build/release/src/app/breachline}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}

"$bin" --headless --autoplay --levels 3 --seed 0 --data-dir "$work/base" > "$work/base.txt"
# The frames of the fight and win shots, from the bot's taps on level 4: its
# last two are the fight button and the win screen's next button.
cp -r "$work/base" "$work/probe"
"$bin" --headless --autoplay --levels 1 --seed 0 --data-dir "$work/probe" --record "$work/probe.rec" > /dev/null
read -r fight_tap next_tap < <(awk '$2 == "mouse-down" { f[n++] = $1 } END { print f[n - 2], f[n - 1] }' "$work/probe.rec")
fight_frame=$((fight_tap + 790))  # the camera on the second section
win_frame=$((next_tap - 20))      # the win screen up, its reward counted

shot() {  # name size frame [args...]
  local name=$1 size=$2 frame=$3
  shift 3
  rm -rf "$work/data" && cp -r "$work/base" "$work/data"
  "$bin" --data-dir "$work/data" --seed 0 --size "$size" --screenshot "$out/${name}_$size.png" --at-frame "$frame" "$@" \
    > "$work/shot.txt" 2>&1 || { cat "$work/shot.txt" >&2; exit 1; }
}

taps() {  # file scale frame x y [frame x y ...]: taps in points of a 540 x 960 screen, from the bottom left
  local file=$1 k=$2
  shift 2
  printf 'breachline-input 1\nseed 0\nfixed-dt 0.016666666666666666\nstart -1\nframes 400\n' > "$file"
  while (($#)); do
    local f=$1 x=$(($2 * k)) y=$(($3 * k))
    printf '%d mouse-move %d %d 0\n%d mouse-down %d %d 0\n%d mouse-up %d %d 0\n' "$f" "$x" "$y" "$f" "$x" "$y" $((f + 1)) "$x" "$y" >> "$file"
    shift 3
  done
}

for size in 540x960 1080x1920; do
  k=1
  [[ $size == 1080x1920 ]] && k=2
  shot board "$size" 30
  shot fight "$size" "$fight_frame" --autoplay
  shot win "$size" "$win_frame" --autoplay
  taps "$work/settings.rec" $k 60 465 836
  shot settings "$size" 150 --replay "$work/settings.rec"
  taps "$work/privacy.rec" $k 60 465 836 160 275 365
  shot privacy "$size" 250 --replay "$work/privacy.rec"
done
echo "screens written to $out"
