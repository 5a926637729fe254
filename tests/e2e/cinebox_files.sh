#!/usr/bin/env bash
# Movies of the forms recorders and discs write play whole through the demo player: a fragmented
# MP4 (all samples in fragments, or the first second in the movie resource) plays its three seconds
# with their pictures and its whole sound, and an MPEG-1 program stream's sound reaches the sink
# with its pictures; a fragmented movie that holds no sample is refused, not opened valid and empty.
set -u
modlet_host="$1"
library="$2"
media="$3"
png_equal="$4"
. "$(dirname "$0")/checks.sh"

# sound_ms WAV: milliseconds of sound in a WAV file written by the audio file sink (44-byte header).
sound_ms() {
  local rate size
  rate=$(od -An -tu4 -j28 -N4 "$1" | tr -d ' ')
  size=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
  echo $((size * 1000 / rate))
}

# peak WAV: the largest sample magnitude of a 16-bit WAV file written by the sink.
peak() {
  od -An -td2 -v -j44 "$1" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}

export QT_QPA_PLATFORM=offscreen
# Each movie holds a tone of a quarter of full scale (8191) for its whole length (AAC overshoots it).
for movie in fragmented.mp4 fragmented_moov.mp4 mpeg1_sound.mpg; do
  out="$work/$movie"
  AUDIO_SINK_FILE="$out.wav" timeout 600 "$modlet_host" "$library" play "$media/$movie" --png-every 15 \
    --out "$out" || fail "play $movie exited with $?"
  # Without --frames the player plays the member's duration: three seconds, not none or one.
  grep -Eq '^end at 30[0-9][0-9] ms: sprite 1 ends$' "$out/transcript.txt" ||
    fail "$movie did not play its three seconds: $(tail -1 "$out/transcript.txt")"
  # The pictures still move in the last second.
  [ -f "$out/frame-0075.png" ] && ! "$png_equal" "$out/frame-0060.png" "$out/frame-0075.png" >/dev/null 2>&1 ||
    fail "$movie shows no new picture in its last second"
  played=$(sound_ms "$out.wav")
  # The whole three seconds (a movie read only to its first fragment had one), nothing dropped at the end.
  [ "$played" -ge 2990 ] && [ "$played" -le 3100 ] || fail "$movie sent $played ms of sound for 3000 ms"
  level=$(peak "$out.wav")
  [ "$level" -ge 6000 ] || fail "$movie's sound peaks at $level, where its tone reaches 8191"
done

# A fragmented movie cut after its movie resource holds no sample at all: the member is refused (not
# valid), where the whole movie is valid with its three seconds (183 ticks).
python3 - "$media/fragmented.mp4" "$work/cut.mp4" <<'PY'
import struct, sys
whole = open(sys.argv[1], "rb").read()
at = 0
while at + 8 <= len(whole):
    size, kind = struct.unpack(">I4s", whole[at:at + 8])
    at += size
    if kind == b"moov":
        break
open(sys.argv[2], "wb").write(whole[:at])
PY
"$modlet_host" "$library" member "$work/cut.mp4" --get duration --get mediaValid >"$work/cut.txt" 2>&1 ||
  fail "member of the cut movie exited with $?"
grep -qx 'mediaValid = 0' "$work/cut.txt" || fail "the cut fragmented movie is valid: $(cat "$work/cut.txt")"
"$modlet_host" "$library" member "$media/fragmented.mp4" --get mediaValid --get duration >"$work/whole.txt" 2>&1 ||
  fail "member of the fragmented movie exited with $?"
[ "$(cat "$work/whole.txt")" = "$(printf 'mediaValid = 1\nduration = 183')" ] ||
  fail "the fragmented movie's member says $(cat "$work/whole.txt")"

finish "e2e_cinebox_files: ok"
