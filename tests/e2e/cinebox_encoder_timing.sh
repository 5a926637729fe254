#!/usr/bin/env bash
# Movies as the ffmpeg encoders write them keep their timing: a fragmented movie with B-frames
# shows its last pictures, an ISMV file whose headers say "length unknown" lasts as long as its
# samples, and Opus sound starts where ffmpeg's own decode starts it.
set -u
modlet_host="$1"
library="$2"
qtml_play="$3"
. "$(dirname "$0")/checks.sh"
export QT_QPA_PLATFORM=offscreen

encode() { ffmpeg -nostdin -loglevel error -y "$@" || fail "ffmpeg could not write ${*: -1}"; }
# grey PICTURE_OR_MOVIE [FFMPEG_FILTER]: the mean grey level (0-255) of a picture.
grey() {
  ffmpeg -nostdin -loglevel error -i "$1" -vf "${2:+$2,}scale=1:1" -frames:v 1 -f rawvideo -pix_fmt gray - |
    od -An -tu1 | tr -d ' '
}
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

# Twenty pictures at 10 a second, each a shade lighter than the one before.
shades=(-f lavfi -i "color=c=black:s=64x48:r=10:d=2,geq=lum='16+N*10':cb=128:cr=128")
encode "${shades[@]}" -c:v libx264 -bf 2 -g 10 -pix_fmt yuv420p -movflags frag_keyframe+empty_moov \
  "$work/fragmented.mp4"
"$qtml_play" "$work/fragmented.mp4" --ticks 118 --out "$work/last.png" || fail "qtml_play exited with $?"
shown=$(grey "$work/last.png")
last=$(grey "$work/fragmented.mp4" 'select=eq(n\,19)')
within "$shown" $((last - 3)) $((last + 3)) ||
  fail "at 1.97 s the fragmented movie shows grey $shown, not its last picture's $last"
duration=$("$modlet_host" "$library" member "$work/fragmented.mp4" --get duration | sed -n 's/^duration = //p')
[ "$duration" = 120 ] || fail "the fragmented two-second movie lasts $duration ticks, not 120"

encode "${shades[@]}" -f lavfi -i "sine=frequency=440:duration=2" -c:v libx264 -bf 2 -g 10 -pix_fmt yuv420p \
  -c:a aac -f ismv "$work/live.ismv"
duration=$("$modlet_host" "$library" member "$work/live.ismv" --get duration | sed -n 's/^duration = //p')
within "${duration:-0}" 120 122 || fail "the two-second ISMV movie lasts $duration ticks"

# onset WAV: the first sample (of the first channel) louder than 1 % of full scale.
onset() {
  python3 -c '
import array, sys, wave
w = wave.open(sys.argv[1])
samples = array.array("h", w.readframes(w.getnframes()))[0::w.getnchannels()]
print(next((i for i, v in enumerate(samples) if abs(v) > 327), -1))' "$1"
}
# Silence for 100 ms, then a tone: the decoder's pre-skip is dropped once, as ffmpeg drops it.
encode -f lavfi -i "color=c=black:s=64x48:r=10:d=2" \
  -f lavfi -i "aevalsrc='if(gte(t,0.1),0.5*sin(2*PI*440*t),0)':s=48000:d=2" -c:v libx264 -pix_fmt yuv420p \
  -c:a libopus -b:a 64k "$work/opus.mp4"
encode -i "$work/opus.mp4" -map 0:a "$work/opus-ffmpeg.wav"
AUDIO_SINK_FILE="$work/opus-played.wav" "$modlet_host" "$library" play "$work/opus.mp4" --frames 60 \
  --png-every 0 --out "$work/opus" >/dev/null || fail "the Opus movie's play exited with $?"
played=$(onset "$work/opus-played.wav") expected=$(onset "$work/opus-ffmpeg.wav")
within "$played" $((expected - 24)) $((expected + 24)) ||
  fail "the Opus tone starts at sample $played of the sink, ffmpeg's decode at $expected"

finish "PASS"
