#!/usr/bin/env bash
# A movie's cue points reach the sprite's cue sink as it plays: each one once, in order, in the
# score frame it falls in (the one at time 0 in frame 0, where the sprite starts), with its time in
# milliseconds and its name, also when the cue points are a video's chapter names and also when the movie has no picture.
# A rewind to the start and every turn of a looping movie send every cue point again, the one at
# the movie's start included.
set -u
modlet_host="$1"
library="$2"
media="$3"
. "$(dirname "$0")/checks.sh"

# cue_events NAME MOVIE PLAY_OPTIONS...: plays the movie and prints its cue events.
cue_events() {
  local name="$1" movie="$2" out="$work/$1"
  shift 2
  timeout 300 "$modlet_host" "$library" play "$media/$movie" --png-every 0 --out "$out" "$@" ||
    fail "play $name exited with $?"
  grep 'CueEvent' "$out/transcript.txt"
}

# expect NAME LINE...: the cue events of NAME are these lines.
expect() {
  local name="$1"
  shift
  diff -u <(printf '%s\n' "$@") <(grep 'CueEvent' "$work/$name/transcript.txt") || fail "$name: the cue events differ"
}

check() {  # movie, then the three expected cue names
  cue_events "${1%.mov}" "$1" --frames 90
  expect "${1%.mov}" "frame 0 at 0 ms: script CueEvent 0, 0, \"$2\"" \
    "frame 30 at 1000 ms: script CueEvent 1, 1000, \"$3\"" \
    "frame 75 at 2500 ms: script CueEvent 2, 2500, \"$4\""
}

check cues.mov "Start" "Chorus One" "End"
check chapters.mov "Chapter 1" "Chapter 2" "Chapter 3"

# Two seconds in, the chaptered movie goes back to its start: its chapters come again from the first.
printf '%s\n' "60 sprite 1 set movietime 0" >"$work/rewind.score"
cue_events rewind chapters.mov --frames 150 --score "$work/rewind.score"
expect rewind 'frame 0 at 0 ms: script CueEvent 0, 0, "Chapter 1"' \
  'frame 30 at 1000 ms: script CueEvent 1, 1000, "Chapter 2"' \
  'frame 60 at 2000 ms: script CueEvent 0, 0, "Chapter 1"' \
  'frame 90 at 3000 ms: script CueEvent 1, 1000, "Chapter 2"' \
  'frame 135 at 4500 ms: script CueEvent 2, 2500, "Chapter 3"'

# The looping chaptered movie (four seconds) sends its chapters on every turn.
cue_events loop chapters.mov --frames 210 --loop
expect loop 'frame 0 at 0 ms: script CueEvent 0, 0, "Chapter 1"' \
  'frame 30 at 1000 ms: script CueEvent 1, 1000, "Chapter 2"' \
  'frame 75 at 2500 ms: script CueEvent 2, 2500, "Chapter 3"' \
  'frame 120 at 4000 ms: script CueEvent 0, 0, "Chapter 1"' \
  'frame 150 at 5000 ms: script CueEvent 1, 1000, "Chapter 2"' \
  'frame 195 at 6500 ms: script CueEvent 2, 2500, "Chapter 3"'

finish "e2e_cinebox_cues: ok"
