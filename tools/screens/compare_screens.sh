#!/usr/bin/env bash
# Two sets of shoot_screens.sh pictures, picture by picture: how many pixels
# differ (ImageMagick compare -metric AE, with a 2 % fuzz for the text renderer's
# noise), and for each pair that differs BEFORE | AFTER | DIFF side by side in DIFF_DIR.
# usage: tools/screens/compare_screens.sh BEFORE_DIR AFTER_DIR DIFF_DIR [FUZZ%]
set -uo pipefail
before=$1 after=$2 diffs=$3 fuzz=${4:-2}
mkdir -p "$diffs"
printf '%-48s %10s\n' picture "pixels"
for b in "$before"/*.png; do
  name=$(basename "$b")
  a="$after/$name"
  if [ ! -f "$a" ]; then printf '%-48s %10s\n' "$name" missing; continue; fi
  if ! identify -format '%wx%h' "$b" | grep -qx "$(identify -format '%wx%h' "$a")"; then
    printf '%-48s %10s\n' "$name" "size"; continue
  fi
  n=$(compare -metric AE -fuzz "$fuzz%" "$b" "$a" "$diffs/diff-$name" 2>&1 >/dev/null)
  printf '%-48s %10s\n' "$name" "$n"
  if [ "$n" != 0 ]; then
    montage "$b" "$a" "$diffs/diff-$name" -tile 3x1 -geometry +4+0 "$diffs/side-$name"
  fi
  rm -f "$diffs/diff-$name"
done
