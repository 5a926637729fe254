#!/usr/bin/env bash
# A movie's cue points reach the sprite's cue sink as it plays: each one once, in order, in the
# score frame it falls in (the first once the sprite plays), with its time in milliseconds and its
# name, also when the cue points are a video's chapter names and also when the movie has no picture.
set -u
modlet_host="$1"
library="$2"
media="$3"
. "$(dirname "$0")/checks.sh"

check() {  # movie, then the three expected cue names
  local movie="$1" out="$work/${1%.mov}"
  timeout 60 "$modlet_host" "$library" play "$media/$movie" --frames 90 --png-every 0 --out "$out" ||
    fail "play $movie exited with $?"
  grep 'CueEvent' "$out/transcript.txt"
  printf '%s\n' "frame 1 at 33 ms: script CueEvent 0, 0, \"$2\"" \
    "frame 30 at 1000 ms: script CueEvent 1, 1000, \"$3\"" \
    "frame 75 at 2500 ms: script CueEvent 2, 2500, \"$4\"" >"$out/expected"
  grep 'CueEvent' "$out/transcript.txt" | diff -u "$out/expected" - || fail "$movie: the cue events differ"
}

check cues.mov "Start" "Chorus One" "End"
check chapters.mov "Chapter 1" "Chapter 2" "Chapter 3"

finish "e2e_cinebox_cues: ok"
