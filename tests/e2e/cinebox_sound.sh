#!/usr/bin/env bash
# The host plays a sound through the media plug-in's sound engine: a one-second tone, looped to two
# passes, lands in the sink file twice over, and every buffer the host handed in ends finished. The
# sink follows the real clock here, yet every verdict holds on a busy machine: sound queued behind
# sound still playing follows it, so lengths and samples do not depend on when the threads ran.
set -u
modlet_host="$1"
library="$2"
. "$(dirname "$0")/checks.sh"

sox -n -r 22050 -b 16 -c 1 "$work/tone.wav" synth 1 sine 440 vol 0.5
AUDIO_SINK_FILE="$work/out.wav" timeout 60 "$modlet_host" "$library" sound "$work/tone.wav" --loop 2 --chunk-log \
  >"$work/log" 2>&1 || fail "modlet_host sound exited with $?"
cat "$work/log"

tone="$(soxi -D "$work/tone.wav")"
out="$(soxi -D "$work/out.wav" 2>/dev/null || echo 0)"
awk -v tone="$tone" -v out="$out" 'BEGIN { exit !(out == 2 * tone) }' ||
  fail "the sink holds $out s, not twice the tone's $tone s"
[ "$(grep '^buffer ' "$work/log" | tail -1)" = "buffer 0 state 2" ] || fail "the last buffer state is not 2"
grep -qx 'frames played 44100' "$work/log" || fail "frames played is not two passes of 22050"

# A sound longer than a second goes in as several buffers, played one after the other.
sox -n -r 11025 -b 8 -c 2 "$work/long.wav" synth 2.5 sine 300 vol 0.5
AUDIO_SINK_FILE="$work/long_out.wav" timeout 60 "$modlet_host" "$library" sound "$work/long.wav" --channel 5 \
  >"$work/long_log" 2>&1 || fail "modlet_host sound (several buffers) exited with $?"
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
sox -n -r 44100 -b 16 -c 2 "$work/left.wav" synth 1 sine 15000 sine 15000 vol 0.5 remix 1 0
AUDIO_SINK_FILE="$work/left_out.wav" timeout 60 "$modlet_host" "$library" sound "$work/left.wav" \
  >"$work/left_log" 2>&1 || fail "modlet_host sound (stereo) exited with $?: $(cat "$work/left_log")"
[ "$(soxi -r "$work/left_out.wav")/$(soxi -c "$work/left_out.wav")" = 48000/2 ] || fail "the sink is not 48 kHz stereo"
awk -v l="$(rms "$work/left_out.wav" 1)" -v r="$(rms "$work/left_out.wav" 2)" \
  'BEGIN { exit !(l > 0.34 && l < 0.37 && r < 0.001) }' ||
  fail "the 15 kHz tone on the left came out at RMS $(rms "$work/left_out.wav" 1) left, $(rms "$work/left_out.wav" 2) right"
sox -n -r 96000 -b 16 -c 2 "$work/fast.wav" synth 1.5 sine 1000 vol 0.5
AUDIO_SINK_FILE="$work/fast_out.wav" timeout 60 "$modlet_host" "$library" sound "$work/fast.wav" \
  >"$work/fast_log" 2>&1 || fail "modlet_host sound (96 kHz) exited with $?: $(cat "$work/fast_log")"
grep -qx 'frames played 144000' "$work/fast_log" || fail "frames played is not 1.5 s at 96 kHz"
[ "$(soxi -s "$work/fast_out.wav")" = 72000 ] || fail "the 96 kHz sound lasted $(soxi -D "$work/fast_out.wav") s, not 1.5 s"
awk -v l="$(rms "$work/fast_out.wav" 1)" 'BEGIN { exit !(l > 0.34 && l < 0.37) }' ||
  fail "the 96 kHz tone came out at RMS $(rms "$work/fast_out.wav" 1)"

# A sound in the sink's own format (48 kHz stereo) comes out sample for sample, its buffers joined
# without a gap however busy the machine is: the chunk that follows a chunk still playing is queued
# where that one ends. Three passes of 2.5 s (three buffers each), once as separate buffers and once
# looped, give the sound itself, in order, and nothing else.
sox -n -r 48000 -b 16 -c 2 "$work/exact.wav" synth 2.5 sine 300 sine 500 vol 0.5
# frames WAV [TIMES]: the digest of the sample frames of a WAV file, TIMES over.
frames() {
  python3 -c '
import hashlib, sys, wave
w = wave.open(sys.argv[1])
print(hashlib.sha256(w.readframes(w.getnframes()) * int(sys.argv[2])).hexdigest())' "$1" "${2:-1}"
}
AUDIO_SINK_FILE="$work/exact_out.wav" timeout 60 "$modlet_host" "$library" sound "$work/exact.wav" \
  >"$work/exact_log" 2>&1 || fail "modlet_host sound (48 kHz) exited with $?: $(cat "$work/exact_log")"
[ "$(frames "$work/exact_out.wav")" = "$(frames "$work/exact.wav")" ] ||
  fail "the 48 kHz sound came out changed ($(soxi -s "$work/exact_out.wav") frames of 120000)"
AUDIO_SINK_FILE="$work/exact_loop.wav" timeout 60 "$modlet_host" "$library" sound "$work/exact.wav" --loop 3 \
  >"$work/exact_loop_log" 2>&1 || fail "modlet_host sound (48 kHz, looped) exited with $?"
[ "$(frames "$work/exact_loop.wav")" = "$(frames "$work/exact.wav" 3)" ] ||
  fail "the looped 48 kHz sound came out changed ($(soxi -s "$work/exact_loop.wav") frames of 360000)"

# A sound the engine cannot play is refused with what it holds named.
sox -n -r 22050 -b 24 -c 1 "$work/deep.wav" synth 0.2 sine 440
"$modlet_host" "$library" sound "$work/deep.wav" >/dev/null 2>"$work/deep_err"
[ $? = 1 ] || fail "a 24-bit WAV did not end with status 1"
grep -q 'holds 24-bit .*samples; the sound engine plays 8- and 16-bit PCM' "$work/deep_err" ||
  fail "the 24-bit WAV's refusal does not name its format: $(cat "$work/deep_err")"

finish "PASS"
