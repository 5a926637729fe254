#!/usr/bin/env bash
# The sound file the demo player writes without a sound card records what a device would have
# played, and when, measured in the file's samples: a sound-only movie's whole four seconds every
# time, a volume change where the score makes it, and a mute or an empty edit as silence as long as
# it lasts.
set -u
modlet_host="$1"
library="$2"
media="$3"
. "$(dirname "$0")/checks.sh"
measure() { python3 "$(dirname "$0")/sink_sound.py" "$@"; }
# within VALUE LOW HIGH: LOW <= VALUE <= HIGH (decimals allowed).
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

export QT_QPA_PLATFORM=offscreen

# play NAME MOVIE ARGS...: plays MOVIE into $work/NAME.wav.
play() {
  local name="$1" movie="$2"
  shift 2
  AUDIO_SINK_FILE="$work/$name.wav" timeout 120 "$modlet_host" "$library" play "$media/$movie" --png-every 0 \
    --out "$work/$name" "$@" || fail "$name: play exited with $?"
}

# Sound queued when the host ends is written, not dropped: the whole sound, with no gap, each time;
# and since the file follows the host's clock, not the mixing thread, every run writes the same file.
play whole-1 sound_only.mov
length=$(measure length "$work/whole-1.wav")
gaps=$(measure silences "$work/whole-1.wav")
# To the frame: a resampler started over whenever its queue ran dry would have drifted from it.
within "$length" 3999.98 4000.02 && [ -z "$gaps" ] || fail "the sink holds $length ms of the 4000 (silences: ${gaps:-none})"
for run in $(seq 2 20); do
  play "whole-$run" sound_only.mov
  cmp -s "$work/whole-1.wav" "$work/whole-$run.wav" ||
    fail "run $run of 20 wrote another file than run 1 ($(measure length "$work/whole-$run.wav") ms)"
done

# A volume change at frame 30 (1000 ms) is heard from its own time, not after the sound queued ahead.
printf '%s\n' "30 sprite 1 set volume 64" >"$work/volume.score"
play volume sound_only.mov --score "$work/volume.score"
quieter=$(measure level "$work/volume.wav" 500)
echo "the volume falls at $quieter ms"
within "$quieter" 1000 1050 || fail "the volume set at 1000 ms falls at $quieter ms"

# Muted from frame 30 to frame 60: a second of silence where the sound was, and then the sound again.
printf '%s\n' "30 sprite 1 set volume 0" "60 sprite 1 set volume 255" >"$work/mute.score"
play mute sound_only.mov --score "$work/mute.score"
read -r start length <<<"$(measure silences "$work/mute.wav")"
echo "muted at ${start:-?} ms for ${length:-?} ms"
within "${start:-0}" 995 1005 && within "${length:-0}" 995 1005 || fail "the mute left ${length:-no} ms of silence at ${start:-?} ms"
within "$(measure length "$work/mute.wav")" 3999 4001 || fail "the muted play holds $(measure length "$work/mute.wav") ms"

# late_sound.mov's sound starts after an empty edit of a second; looped, the edit comes between the
# end of the first pass's sound (at 2 s of sound) and the second pass's.
play late late_sound.mov --loop --frames 150
read -r start length <<<"$(measure silences "$work/late.wav")"
echo "the empty edit: ${length:-?} ms of silence at ${start:-?} ms"
within "${start:-0}" 1995 2005 && within "${length:-0}" 995 1005 ||
  fail "the empty edit left ${length:-no} ms of silence at ${start:-?} ms"

finish "e2e_cinebox_sink: ok"
