#!/bin/bash
# Plays bars.mov for 90 ticks and compares the last frame with its golden image, pixel for pixel.
set -euo pipefail
player="$1" media="$2" golden="$3" compare="$4"
out="$(mktemp --suffix=.png)"
trap 'rm -f "$out"' EXIT
"$player" "$media/bars.mov" --ticks 90 --out "$out"
"$compare" "$out" "$golden"
