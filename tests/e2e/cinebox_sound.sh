#!/usr/bin/env bash
# The host plays a sound through the media plug-in's sound engine: a one-second tone, looped to two
# passes, lands in the sink file twice over, and every buffer the host handed in ends finished. The
# sink follows the real clock here, yet every verdict holds on a busy machine: sound queued behind
# sound still playing follows it sample for sample, also where the mixer converts it, so lengths
# and samples do not depend on when the threads ran.
# The sounds play on the real clock, so they all play at once, each into a sink file of its own.
set -u
modlet_host="$1"
library="$2"
. "$(dirname "$0")/checks.sh"

# sound NAME SOURCE ARGS...: plays SOURCE.wav with the host's sound command into NAME_out.wav, in the
# background, its output in NAME_log and its status in NAME_status.
sound() {
  local name="$1" source="$2"
  shift 2
  AUDIO_SINK_FILE="$work/${name}_out.wav" timeout 300 "$modlet_host" "$library" sound "$work/$source.wav" "$@" \
    >"$work/${name}_log" 2>&1
  echo $? >"$work/${name}_status"
}
# played NAME: the sound command NAME ended well.
played() {
  [ "$(cat "$work/${1}_status")" = 0 ] || fail "modlet_host sound ($1) exited with $(cat "$work/${1}_status"): $(cat "$work/${1}_log")"
}

sox -n -r 22050 -b 16 -c 1 "$work/tone.wav" synth 1 sine 440 vol 0.5
sox -n -r 11025 -b 8 -c 2 "$work/long.wav" synth 2.5 sine 300 vol 0.5
sox -n -r 44100 -b 16 -c 2 "$work/left.wav" synth 1 sine 15000 sine 15000 vol 0.5 remix 1 0
sox -n -r 96000 -b 16 -c 2 "$work/fast.wav" synth 1.5 sine 1000 vol 0.5
sox -n -r 48000 -b 16 -c 2 "$work/exact.wav" synth 2.5 sine 300 sine 500 vol 0.5
# Tones the mixer converts, in buffers of a second: 44100 frames end in a chunk of 100 frames.
sox -n -r 44100 -b 16 -c 2 "$work/tone44.wav" synth 3 sine 440 vol 0.5
sox -n -r 22050 -b 16 -c 1 "$work/tone22.wav" synth 3 sine 440 vol 0.5
sound tone tone --loop 2 --chunk-log &
sound long long --channel 5 &
sound left left &
sound fast fast &
sound exact exact &
sound exact_loop exact --loop 3 &
wait

played tone
cat "$work/tone_log"

# silent_runs WAV: the runs of three or more silent frames in a 16-bit stereo WAV file written by the
# sink, which holds the sound from its first sample to its last: a tone passes zero in one sample at
# most, so each such run is a gap in it.
silent_runs() {
  sox "$1" -t raw -e signed -b 16 - | od -An -v -td2 -w4 | awk '
    $1 == 0 && $2 == 0 { run++; next }
    { if (run >= 3) gaps++; run = 0 }
    END { print gaps + 0 }'
}
# gapless NAME FRAMES: NAME's sink holds FRAMES frames with no gap.
gapless() {
  local out="$work/${1}_out.wav"
  [ "$(soxi -s "$out" 2>/dev/null)" = "$2" ] || fail "$1: the sink holds $(soxi -s "$out" 2>/dev/null) frames, not $2"
  [ "$(silent_runs "$out")" = 0 ] || fail "$1: the sink holds $(silent_runs "$out") gaps of silence"
}

# Two passes of the one-second tone, at the sink's 48 kHz.
gapless tone 96000
[ "$(grep '^buffer ' "$work/tone_log" | tail -1)" = "buffer 0 state 2" ] || fail "the last buffer state is not 2"
grep -qx 'frames played 44100' "$work/tone_log" || fail "frames played is not two passes of 22050"

# A sound longer than a second goes in as several buffers, played one after the other.
played long
cat "$work/long_log"
for i in 0 1 2; do
  grep -qx "buffer $i state 2" "$work/long_log" || fail "buffer $i did not finish"
done
grep -qx 'frames played 27562' "$work/long_log" || fail "frames played is not 2.5 s at 11025 Hz"

# rms WAV CHANNEL: the RMS amplitude (0-1) of one channel of a WAV file.
rms() {
  sox "$1" -n remix "$2" stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'
}

# The sink is a 48 kHz stereo device: a stereo sound keeps its sides, a 15 kHz tone keeps its
# level, and a 96 kHz sound plays for as long as it lasts.
played left
[ "$(soxi -r "$work/left_out.wav")/$(soxi -c "$work/left_out.wav")" = 48000/2 ] || fail "the sink is not 48 kHz stereo"
awk -v l="$(rms "$work/left_out.wav" 1)" -v r="$(rms "$work/left_out.wav" 2)" \
  'BEGIN { exit !(l > 0.34 && l < 0.37 && r < 0.001) }' ||
  fail "the 15 kHz tone on the left came out at RMS $(rms "$work/left_out.wav" 1) left, $(rms "$work/left_out.wav" 2) right"
gapless left 48000
played fast
grep -qx 'frames played 144000' "$work/fast_log" || fail "frames played is not 1.5 s at 96 kHz"
gapless fast 72000
awk -v l="$(rms "$work/fast_out.wav" 1)" 'BEGIN { exit !(l > 0.34 && l < 0.37) }' ||
  fail "the 96 kHz tone came out at RMS $(rms "$work/fast_out.wav" 1)"

# A sound in the sink's own format (48 kHz stereo) comes out sample for sample, its buffers joined
# without a gap however busy the machine is: the chunk that follows a chunk still playing is queued
# where that one ends. Three passes of 2.5 s (three buffers each), once as separate buffers and once
# looped, give the sound itself, in order, and nothing else.
# frames WAV [TIMES]: the digest of the sample frames of a WAV file, TIMES over.
frames() {
  local pass
  for ((pass = 0; pass < ${2:-1}; pass++)); do sox "$1" -t raw -; done | sha256sum
}
played exact
[ "$(frames "$work/exact_out.wav")" = "$(frames "$work/exact.wav")" ] ||
  fail "the 48 kHz sound came out changed ($(soxi -s "$work/exact_out.wav") frames of 120000)"
played exact_loop
[ "$(frames "$work/exact_loop_out.wav")" = "$(frames "$work/exact.wav" 3)" ] ||
  fail "the looped 48 kHz sound came out changed ($(soxi -s "$work/exact_loop_out.wav") frames of 360000)"

# Converted tones of three buffers, ten runs each, ten at a time: no gap, and the same file every
# run, however the threads were scheduled.
for run in $(seq 1 10); do
  for rate in 44 22; do
    at_most 10
    sound "tone$rate-$run" "tone$rate" &
  done
done
wait
for rate in 44 22; do
  for run in $(seq 1 10); do
    played "tone$rate-$run"
    gapless "tone$rate-$run" 144000
    cmp -s "$work/tone$rate-1_out.wav" "$work/tone$rate-${run}_out.wav" ||
      fail "the $rate kHz tone's run $run wrote another file than run 1"
  done
done

# A sound the engine cannot play is refused with what it holds named.
sox -n -r 22050 -b 24 -c 1 "$work/deep.wav" synth 0.2 sine 440
"$modlet_host" "$library" sound "$work/deep.wav" >/dev/null 2>"$work/deep_err"
[ $? = 1 ] || fail "a 24-bit WAV did not end with status 1"
grep -q 'holds 24-bit .*samples; the sound engine plays 8- and 16-bit PCM' "$work/deep_err" ||
  fail "the 24-bit WAV's refusal does not name its format: $(cat "$work/deep_err")"

finish "PASS"
