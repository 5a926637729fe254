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
  AUDIO_SINK_FILE="$work/$name.wav" timeout 600 "$modlet_host" "$library" play "$media/$movie" --png-every 0 \
    --out "$work/$name" "$@" || fail "$name: play exited with $?"
}

# Sound queued when the host ends is written, not dropped: the whole sound, with no gap, each time;
# and since the file follows the host's clock, not the mixing thread, every run writes the same file.
play whole-1 sound_only.mov
length=$(measure length "$work/whole-1.wav")
gaps=$(measure silences "$work/whole-1.wav")
# To the frame: a resampler started over whenever its queue ran dry would have drifted from it.
within "$length" 3999.98 4000.02 && [ -z "$gaps" ] || fail "the sink holds $length ms of the 4000 (silences: ${gaps:-none})"
for run in $(seq 2 20); do  # four at a time
  at_most 4
  play "whole-$run" sound_only.mov &
done
wait
for run in $(seq 2 20); do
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

# On a full disk the file keeps what was written, its header says how much, and the host says
# why and ends with status 1.
# full_disk DIR COMMAND...: runs COMMAND with DIR a full disk of 128 KB: a small file system of its
# own where the test may mount one (in a user and mount namespace), else a limit on the size of the
# files COMMAND writes. What DIR held is copied to DIR.kept; the status is COMMAND's.
full_disk() {
  local dir="$1"
  shift
  mkdir -p "$dir" "$dir.kept"
  if unshare -rm true 2>/dev/null; then
    unshare -rm bash -c 'mount -t tmpfs -o size=128k tmpfs "$0" || exit 99
      "$@"; status=$?; cp -a "$0/." "$0.kept/"; exit $status' "$dir" "$@"
  else
    bash -c 'trap "" XFSZ; ulimit -S -f 128; "$@"; status=$?
      ulimit -S -f unlimited; cp -a "$0/." "$0.kept/"; exit $status' "$dir" "$@"
  fi
}
full_disk "$work/full" env AUDIO_SINK_FILE="$work/full/cut.wav" "$modlet_host" "$library" play \
  "$media/sound_only.mov" --png-every 0 --out "$work/cut" 2>"$work/cut.err" >/dev/null
status=$?
[ "$status" = 1 ] || fail "the play that filled the disk ended with status $status: $(cat "$work/cut.err")"
grep -q 'the sound file could not be written whole: .*cut.wav: .*' "$work/cut.err" ||
  fail "the full disk was not reported: $(cat "$work/cut.err")"
size=$(stat -c %s "$work/full.kept/cut.wav")
data=$(od -An -tu4 -j40 -N4 "$work/full.kept/cut.wav" | tr -d ' ')
[ "$data" = $((size - 44)) ] && [ "$data" -gt 0 ] && [ "$data" -lt 768000 ] ||
  fail "the cut file holds $((size - 44)) bytes of sound and its header claims $data"

finish "e2e_cinebox_sink: ok"
