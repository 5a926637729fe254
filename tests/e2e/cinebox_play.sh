#!/usr/bin/env bash
# The demo player: a movie played as a sprite, offscreen and direct to the stage, gives the golden
# frames (each carries its frame number in its pixels, so they prove the timing) and its sound, and
# loops when asked, at the same times in both modes; a score that
# changes the rate and the time gives its golden frames and transcript; a movie played to its end
# is no longer busy.
set -u
modlet_host="$1"
library="$2"
media="$3"
data="$4"
png_equal="$5"
. "$(dirname "$0")/checks.sh"

# same_frames DIR GOLDEN_PREFIX: frames 0, 15 and 29 of DIR equal the golden ones.
same_frames() {
  for frame in 0000 0015 0029; do
    "$png_equal" "$1/frame-$frame.png" "$data/$2_$frame.png" || fail "$1 frame $frame differs from $2_$frame.png"
  done
}

# sound_ms WAV: milliseconds of sound in a WAV file written by the audio file sink (44-byte header).
sound_ms() {
  local rate size
  rate=$(od -An -tu4 -j28 -N4 "$1" | tr -d ' ')
  size=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
  echo $((size * 1000 / rate))
}

export QT_QPA_PLATFORM=offscreen
export AUDIO_SINK_FILE="$work/sound.wav"  # the movies' sound goes to a file, not the speakers
for mode in offscreen direct; do
  AUDIO_SINK_FILE="$work/$mode.wav" "$modlet_host" "$library" play "$media/bars.mov" --frames 30 --stage 240x180 \
    --rect 20,40,140,200 --"$mode" --out "$work/$mode" || fail "$mode play exited with $?"
  [ "$(ls "$work/$mode"/frame-*.png | wc -l)" = 30 ] || fail "$mode play did not write 30 frames"
  same_frames "$work/$mode" cinebox_play
  # A second of play records a second of sound: the sink follows the host's clock.
  played=$(sound_ms "$work/$mode.wav")
  [ "$played" -ge 999 ] && [ "$played" -le 1001 ] || fail "$mode play sent $played ms of sound for 1000 ms"
done

# peak WAV: the largest sample magnitude of a 16-bit WAV file written by the sink.
peak() {
  od -An -td2 -v -j44 "$1" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }'
}

# The sprite's volume is a level: 128 plays at half the amplitude of full volume (255).
printf '%s\n' "0 sprite 1 set volume 128" >"$work/volume.score"
AUDIO_SINK_FILE="$work/half.wav" "$modlet_host" "$library" play "$media/bars.mov" --frames 30 --png-every 0 \
  --score "$work/volume.score" --out "$work/half" || fail "the volume play exited with $?"
full=$(peak "$work/offscreen.wav")
half=$(peak "$work/half.wav")
[ "$full" -gt 4000 ] && [ $((half * 1000 / full)) -ge 490 ] && [ $((half * 1000 / full)) -le 512 ] ||
  fail "volume 128 peaks at $half where full volume peaks at $full"

# A looping movie wraps at its end in either mode, at the same times.
printf '%s\n' "40 sprite 1 get movietime" "55 sprite 1 get movietime" >"$work/loop.score"
for mode in offscreen direct; do
  "$modlet_host" "$library" play "$media/one_second.mov" --frames 60 --png-every 0 --loop --"$mode" \
    --score "$work/loop.score" --out "$work/loop-$mode" || fail "$mode loop play exited with $?"
  grep -q 'end at 2000 ms: sprite 1 mediaBusy = 1' "$work/loop-$mode/transcript.txt" ||
    fail "$mode: the looping movie stopped at its end"
done
grep -qx 'frame 40 at 1333 ms: sprite 1 get movietime = 19' "$work/loop-direct/transcript.txt" ||
  fail "the looping movie did not wrap to its start"
diff -u "$work/loop-direct/transcript.txt" "$work/loop-offscreen/transcript.txt" ||
  fail "offscreen and direct loops differ"

"$modlet_host" "$library" play "$media/bars.mov" --frames 30 --score "$data/cinebox_play_rate.score" \
  --out "$work/rate" || fail "the score play exited with $?"
same_frames "$work/rate" cinebox_play_rate
diff -u "$data/cinebox_play_rate_transcript.txt" "$work/rate/transcript.txt" || fail "the score's transcript differs"

"$modlet_host" "$library" play "$media/one_second.mov" --frames 30 --fps 30 --png-every 0 \
  --out "$work/end" || fail "the one-second play exited with $?"
grep -qx 'end at 1000 ms: sprite 1 mediaBusy = 0' "$work/end/transcript.txt" || fail "the movie is still busy at its end"
[ -z "$(ls "$work/end"/*.png 2>/dev/null)" ] || fail "--png-every 0 wrote pictures"

# A sprite larger than 4096 pixels a side does not get a stage as large unless --stage asks for it.
"$modlet_host" "$library" play "$media/bars.mov" --rect 0,0,5000,8 --frames 1 --out "$work/tall" 2>"$work/tall.err" ||
  fail "the tall play exited with $?"
grep -q 'play: the stage is cut to 8x4096 (the sprite reaches 8x5000)' "$work/tall.err" || fail "the stage was not cut"
[ "$(od -An -tu1 -j16 -N8 "$work/tall/frame-0000.png" | tr -s ' ')" = " 0 0 0 8 0 0 16 0" ] ||
  fail "the tall play's stage is not 8 x 4096"

# A movie declaring the largest box (32767 x 32767) gets the default stage's largest size, and says so.
"$modlet_host" "$library" play "$media/huge_box.mov" --frames 1 --png-every 0 --out "$work/huge" 2>"$work/huge.err" ||
  fail "the huge movie's play exited with $?"
grep -q 'play: the stage is cut to 4096x4096 (the sprite reaches 32767x32767)' "$work/huge.err" ||
  fail "the huge movie's stage was not cut"

# rough_hz WAV START LENGTH: the frequency of the sink's sound in that stretch (seconds), by sox.
rough_hz() {
  sox "$1" -n trim "$2" "$3" remix 1 stat 2>&1 | awk '/Rough +frequency/ { print $3 }'
}

# two_tracks.mov speaks its first language (440 Hz, track 3) until the score switches to the second
# (880 Hz, track 4, disabled in the file): the sink holds the one, then the other.
printf '%s\n' "30 sprite 1 call setTrackEnabled 3 0" "30 sprite 1 call setTrackEnabled 4 1" >"$work/language.score"
AUDIO_SINK_FILE="$work/language.wav" "$modlet_host" "$library" play "$media/two_tracks.mov" --frames 60 \
  --png-every 0 --score "$work/language.score" --out "$work/language" || fail "the language play exited with $?"
first=$(rough_hz "$work/language.wav" 0.1 0.5)
second=$(rough_hz "$work/language.wav" 1.5 0.3)
echo "languages: $first Hz, then $second Hz"
[ "${first:-0}" -ge 420 ] && [ "${first:-0}" -le 460 ] || fail "the first language sounds at $first Hz, not 440"
[ "${second:-0}" -ge 840 ] && [ "${second:-0}" -le 920 ] || fail "the second language sounds at $second Hz, not 880"

# A score file over 16 MB is no score: refused with a message before it is read.
truncate -s 17M "$work/huge.score"
"$modlet_host" "$library" play "$media/bars.mov" --frames 1 --score "$work/huge.score" --out "$work/huge-score" \
  2>"$work/huge-score.err"
[ $? = 1 ] || fail "a score over 16 MB did not end with status 1"
grep -qF "play: $work/huge.score: the score is larger than 16 MB" "$work/huge-score.err" ||
  fail "a score over 16 MB was not explained"

# A score that cannot be read is not played as an empty one: a folder (EISDIR), and a file whose
# reading fails with EIO (the host's own memory file reads as an I/O error at its unmapped start).
mkdir "$work/folder.score"
for score in "$work/folder.score" /proc/self/mem; do
  "$modlet_host" "$library" play "$media/bars.mov" --frames 1 --score "$score" --out "$work/unread" \
    2>"$work/unread.err"
  [ $? = 1 ] || fail "the unreadable score $score did not end with status 1"
  grep -qE "play: cannot read the score $score: (Is a directory|Input/output error)" "$work/unread.err" ||
    fail "the unreadable score $score was not explained: $(cat "$work/unread.err")"
done

"$modlet_host" "$library" play "$media/bars.mov" --rect 5,5,1,1 --out "$work/bad" 2>"$work/bad.err"
[ $? = 2 ] || fail "a bad --rect did not end with status 2"
grep -q 'play: --rect takes TOP,LEFT,BOTTOM,RIGHT' "$work/bad.err" || fail "a bad --rect was not explained"

# A click on the controller bar is one click: a press and its release pause the playing movie, a
# second click starts it again, the right button toggles nothing.
"$modlet_host" "$library" play "$media/bars.mov" --direct --stage 160x136 --rect 0,0,136,160 --frames 12 \
  --score "$data/cinebox_controller_click.score" --png-every 0 --out "$work/click" ||
  fail "the controller score exited with $?"
cat "$work/click/transcript.txt"
for line in 'frame 1 at 33 ms: sprite 1 get movierate = 1.0' 'frame 3 at 100 ms: sprite 1 get movierate = 0.0' \
  'frame 6 at 200 ms: sprite 1 get movierate = 1.0' 'frame 9 at 300 ms: sprite 1 get movierate = 1.0'; do
  grep -qxF "$line" "$work/click/transcript.txt" || fail "controller clicks: no line '$line'"
done

finish "e2e_cinebox_play: ok"
