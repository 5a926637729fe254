#!/bin/bash
# A movie of 1,100 tracks that name one data file, each spelled its own way (d.mov, ./d.mov,
# ././d.mov, ...), holds one descriptor for that file: it plays, and its frame is written, with
# 200 descriptors allowed.
set -euo pipefail
player="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -loglevel error -f lavfi -i "color=c=red:s=16x16:r=10:d=0.5" -c:v rawvideo -pix_fmt rgb24 \
  "$work/d.mov"
python3 "$(dirname "$0")/reference_tracks.py" "$work/d.mov" 1100 "$work/tracks.mov"
(ulimit -n 200 && "$player" "$work/tracks.mov" --ticks 10 --out "$work/frame.png")
# The frame is the data file's red.
read -r red green blue < <(ffmpeg -nostdin -loglevel error -i "$work/frame.png" -vf scale=1:1 -f rawvideo \
  -pix_fmt rgb24 - | od -An -tu1)
[ "$red" -gt 240 ] && [ "$green" -lt 16 ] && [ "$blue" -lt 16 ] ||
  { echo "the frame's colour is $red,$green,$blue, not red"; exit 1; }
echo PASS
