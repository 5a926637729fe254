#!/usr/bin/env bash
# Movies as an author cuts and joins them, each played by the host (offscreen and direct to the stage)
# and by qtml_play, against FFmpeg's decode:
# - a joined sound track whose first part gives no sound (a codec no decoder reads, 2 s and 5 s;
#   packets that all fail to decode) is silent for as long as that part lasts: the tone after it
#   starts where FFmpeg's decode puts it, within 20 ms, and plays to its end;
# - an edit list that cuts 0.1, 0.2 or 0.4 s out of the middle of a sound (PCM and AAC with one
#   sample description, and a track joined from two formats) skips the cut sound, and the sound
#   after the cut keeps the pictures' time;
# - pictures whose last edit runs past the last sample keep their last picture, and an empty edit in
#   the middle of the pictures shows nothing in qtml_play, as in the host;
# - contiguous 40 ms edits of one sound play as one stream: as long as FFmpeg's decode and without
#   a click at any join;
# - edits of the largest durations and media times a file can hold (2^63 - 1) start the sound where
#   the edits say, or leave it silent, without overflowing a time;
# - a sound track whose sample tables contradict each other, or whose edit list names a media time
#   before the media, is left out, named in one line, and the pictures play.
set -u
modlet_host="$1"
library="$2"
qtml_play="$3"
png_psnr="$4"
. "$(dirname "$0")/checks.sh"
export QT_QPA_PLATFORM=offscreen
measure() { python3 "$(dirname "$0")/sink_sound.py" "$@"; }
atoms() { python3 "$(dirname "$0")/movie_atoms.py" "$@"; }
parts() { python3 "$(dirname "$0")/sound_parts.py" "$@"; }
# near VALUE EXPECTED BY: |VALUE - EXPECTED| <= BY (decimals allowed; a VALUE of "none" is not).
near() { awk -v v="$1" -v e="$2" -v by="$3" 'BEGIN { exit !(v != "none" && v - e <= by && e - v <= by) }'; }

# tone NAME HZ SECONDS CODEC: a stereo tone at 44.1 kHz in NAME.mov.
tone() {
  ff -f lavfi -i "sine=frequency=$2:sample_rate=44100:duration=$3" -af "pan=stereo|c0=c0|c1=c0" \
    -c:a "$4" "$work/$1.mov" || fail "ffmpeg could not make $1"
}

# play_each MOVIE SECONDS: the host offscreen and direct and qtml_play play MOVIE for SECONDS, each
# into MOVIE-{offscreen,direct,qtml}.wav; a player that fails is reported.
play_each() {
  local movie="$1" frames ticks mode out
  frames=$(awk -v s="$2" 'BEGIN { printf "%d", s * 30 + 1 }')
  ticks=$((2 * frames))
  for mode in offscreen direct; do
    out="$work/$movie-$mode"
    AUDIO_SINK_FILE="$out.wav" timeout 600 "$modlet_host" "$library" play "$work/$movie.mov" --frames "$frames" \
      --png-every 0 --"$mode" --out "$out" 2>"$out.err" ||
      fail "$mode play of $movie exited with $? ($(head -c 300 "$out.err"))"
  done
  out="$work/$movie-qtml"
  AUDIO_SINK_FILE="$out.wav" timeout 600 "$qtml_play" "$work/$movie.mov" --ticks "$ticks" --out "$out.png" \
    2>"$out.err" || fail "qtml_play of $movie exited with $? ($(head -c 300 "$out.err"))"
}

# Joined tracks whose first part gives no sound, then 2.04 s of a 440 Hz tone in 16-bit PCM: each
# row "NAME SECONDS FIRST", FIRST "unknown" (16-bit PCM under a code no decoder reads) or "refused"
# (AAC whose packets are overwritten, so that every one fails to decode).
# clang-format off
silent_firsts=(
  "unknown2 2 unknown"
  "unknown5 5 unknown"
  "refused2 2 refused"
)
# clang-format on
silent_first_parts() {
  tone after 440 2.04 pcm_s16le
  ff -ignore_editlist 1 -i "$work/after.mov" -ac 2 -ar 48000 -c:a pcm_s16le "$work/after-ffmpeg.wav" ||
    fail "ffmpeg could not decode the tone"
  local tone_onset tone_length row name seconds first silent expected player onset length
  tone_onset=$(measure onset "$work/after-ffmpeg.wav")
  tone_length=$(parts "$work/after-ffmpeg.wav" 440 | awk '{ print $3 }')
  ff -f lavfi -i "testsrc2=s=64x32:r=10:d=7.5" -c:v libx264 -pix_fmt yuv420p "$work/pictures.mp4" ||
    fail "ffmpeg could not make the pictures"
  for row in "${silent_firsts[@]}"; do
    read -r name seconds first <<<"$row"
    if [ "$first" = unknown ]; then
      tone "$name-first" 880 "$seconds" pcm_s16le
      silent=$(sound_seconds "$work/$name-first.mov")
      perl -pi -e 's/sowt/zqx9/g' "$work/$name-first.mov"
    else
      tone "$name-first" 880 "$seconds" aac
      silent=$(sound_seconds "$work/$name-first.mov")
      python3 - "$work/$name-first.mov" <<'EOF'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"mdat")
size = struct.unpack(">I", data[at - 4:at])[0]
data[at + 4:at - 4 + size] = (b"qtml" * size)[:size - 8]
open(sys.argv[1], "wb").write(data)
EOF
    fi
    python3 "$(dirname "$0")/join_parts.py" "$work/$name.mov" "$work/$name-first.mov" "$work/after.mov" \
      --beside "$work/pictures.mp4" || fail "could not join $name"
    expected=$(awk -v s="$silent" -v o="$tone_onset" 'BEGIN { print s * 1000 + o }')
    play_each "$name" "$(awk -v s="$silent" 'BEGIN { print s + 2.1 }')"
    for player in offscreen direct qtml; do
      onset=$(measure onset "$work/$name-$player.wav")
      length=$(parts "$work/$name-$player.wav" 440 | awk '{ print $3 }')
      near "$onset" "$expected" 20 && near "$length" "$tone_length" 40 ||
        fail "$name, $player: the tone starts at $onset ms for $length ms; FFmpeg: at $expected ms for $tone_length ms"
    done
  done
}

# Edits that cut CUT seconds out of a sound's middle, its pictures cut with it: each row "CODEC CUT",
# CODEC "joined" for a track joined from 16-bit and float PCM parts with the cut in the first.
# The media holds 1 s of 440 Hz, CUT s of 880 Hz and 1 s of 660 Hz; the edits play the first second
# and the last: the 880 Hz sound is never heard, and the 660 Hz sound follows the 440 Hz where
# FFmpeg's decode of the movie puts the cut (for a joined track, of the one-description PCM movie).
# clang-format off
cuts=(
  "pcm_s16le 0.1" "pcm_s16le 0.2" "pcm_s16le 0.4"
  "aac       0.1" "aac       0.2" "aac       0.4"
  "joined    0.1" "joined    0.2" "joined    0.4"
)
# clang-format on
cut_edits() {
  local row codec cut name rest reference player heard
  ff -f lavfi -i "testsrc2=s=64x32:r=10:d=2.5" -c:v libx264 -pix_fmt yuv420p "$work/pictures.mp4" ||
    fail "ffmpeg could not make the pictures"
  for row in "${cuts[@]}"; do
    read -r codec cut <<<"$row"
    name="cut-$codec-$cut"
    rest=$(awk -v c="$cut" 'BEGIN { print 1 + c }')
    if [ "$codec" = joined ]; then
      ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" \
          -f lavfi -i "sine=frequency=880:sample_rate=44100:duration=$cut" \
          -f lavfi -i "sine=frequency=660:sample_rate=44100:duration=0.5" \
          -filter_complex "[0][1][2]concat=n=3:v=0:a=1,pan=stereo|c0=c0|c1=c0" -c:a pcm_s16le "$work/$name-a.mov" &&
        tone "$name-b" 660 0.5 pcm_f32le || fail "ffmpeg could not make the parts of $name"
      python3 "$(dirname "$0")/join_parts.py" "$work/$name.mov" "$work/$name-a.mov" "$work/$name-b.mov" \
        --beside "$work/pictures.mp4" || fail "could not join $name"
      reference="$work/cut-pcm_s16le-$cut-ffmpeg.parts"
    else
      ff -i "$work/pictures.mp4" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" \
        -f lavfi -i "sine=frequency=880:sample_rate=44100:duration=$cut" \
        -f lavfi -i "sine=frequency=660:sample_rate=44100:duration=1" \
        -filter_complex "[1][2][3]concat=n=3:v=0:a=1,pan=stereo|c0=c0|c1=c0[a]" -map 0:v -map '[a]' -c:v copy \
        -c:a "$codec" "$work/$name.mov" || fail "ffmpeg could not make $name"
      reference="$work/$name-ffmpeg.parts"
    fi
    atoms edits "$work/$name.mov" soun 1@0 "1@$rest" && atoms edits "$work/$name.mov" vide 1@0 "1@$rest" ||
      fail "could not cut $name"
    if [ "$codec" != joined ]; then
      ff -i "$work/$name.mov" -ac 2 -ar 48000 -c:a pcm_s16le "$work/$name-ffmpeg.wav" || fail "ffmpeg could not decode $name"
      parts "$work/$name-ffmpeg.wav" 440 880 660 >"$reference"
    fi
    play_each "$name" 2.1
    for player in offscreen direct qtml; do
      heard=$(parts "$work/$name-$player.wav" 440 880 660 | paste -sd' ')
      # Fields: 440 Hz start, length; 880 Hz start, length; 660 Hz start, length; each after FFmpeg's.
      paste -d' ' <(echo "$heard") <(paste -sd' ' "$reference") | awk -v what="$name, $player" '
        function off(a, b, by) { return a == "-" || a < b - by || a > b + by }
        {
          cut_at = $20 + $21  # where FFmpeg ends the 440 Hz sound
          heard = $8 == "-" ? 0 : $9
          bad = off($2, $20, 20) || off($3, $21, 40) || heard > 20 || off($14, cut_at, 20) || off($15, $33, 40)
          if (bad) { printf "FAIL: %s: 440 Hz at %s for %s ms, 880 Hz for %s ms, 660 Hz at %s for %s ms; FFmpeg: the cut at %s ms, 660 Hz for %s ms\n", what, $2, $3, heard, $14, $15, cut_at, $33; exit 1 }
        }' || failures=$((failures + 1))
    done
  done
}

# Pictures 2 s long (20 at 10 a second) after an empty edit of 0.5 s, in an edit of 2.5 s: from
# 2.5 s to the end of the sound (4 s) the last picture stays, as FFmpeg shows it. And pictures with
# an empty edit of a second in their middle: qtml_play shows nothing there, as the host's sprite,
# and the pictures after it where FFmpeg does.
picture_edits() {
  local mode out frame
  ff -f lavfi -i "testsrc2=s=64x32:r=10:d=2" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=4" \
    -c:v libx264 -pix_fmt yuv420p -c:a aac "$work/past.mov" || fail "ffmpeg could not make past.mov"
  ff -i "$work/past.mov" -vf 'select=eq(n\,19)' -frames:v 1 -update 1 "$work/ref-last.png" ||
    fail "ffmpeg could not decode the last picture"
  atoms edits "$work/past.mov" vide 0.5@- 2.5@0 || fail "could not edit past.mov"
  for mode in offscreen direct; do
    out="$work/past-$mode"
    AUDIO_SINK_FILE="$out.wav" "$modlet_host" "$library" play "$work/past.mov" --fps 10 --frames 40 --png-every 1 \
      --"$mode" --stage 80x48 --rect 8,8,40,72 --out "$out" 2>"$out.err" ||
      fail "$mode play of past.mov exited with $? ($(head -c 300 "$out.err"))"
    for frame in 0024 0026 0029 0031 0039; do
      "$png_psnr" "$out/frame-$frame.png" "$work/ref-last.png" --at 8,8 --background FFFFFF ||
        fail "$mode play of past.mov: frame $frame is not the last picture"
    done
  done
  AUDIO_SINK_FILE="$work/past-qtml.wav" "$qtml_play" "$work/past.mov" --ticks 168 --out "$work/past-qtml.png" \
    2>"$work/past-qtml.err" || fail "qtml_play of past.mov exited with $?"
  "$png_psnr" "$work/past-qtml.png" "$work/ref-last.png" || fail "qtml_play of past.mov: 2.8 s is not the last picture"

  ff -f lavfi -i "testsrc2=s=64x32:r=10:d=3" -c:v libx264 -pix_fmt yuv420p "$work/middle.mov" ||
    fail "ffmpeg could not make middle.mov"
  ff -i "$work/middle.mov" -vf 'select=eq(n\,15)' -frames:v 1 -update 1 "$work/ref-15.png" &&
    ff -f lavfi -i "color=c=black:s=64x32" -frames:v 1 "$work/black.png" &&
    ff -f lavfi -i "color=c=white:s=64x32" -frames:v 1 "$work/white.png" || fail "ffmpeg could not make the references"
  atoms edits "$work/middle.mov" vide 1@0 1@- 1@1 || fail "could not edit middle.mov"
  AUDIO_SINK_FILE="$work/middle.wav" "$qtml_play" "$work/middle.mov" --ticks 90 --out "$work/middle-1.5.png" &&
    AUDIO_SINK_FILE="$work/middle.wav" "$qtml_play" "$work/middle.mov" --ticks 150 --out "$work/middle-2.5.png" ||
    fail "qtml_play of middle.mov exited with $?"
  "$png_psnr" "$work/middle-1.5.png" "$work/black.png" --min-db 99 ||
    fail "qtml_play shows a picture inside the empty edit"
  "$png_psnr" "$work/middle-2.5.png" "$work/ref-15.png" || fail "qtml_play: the picture after the empty edit differs"
  AUDIO_SINK_FILE="$work/middle.wav" "$modlet_host" "$library" play "$work/middle.mov" --fps 10 --frames 16 \
    --png-every 15 --out "$work/middle" 2>"$work/middle.err" || fail "the play of middle.mov exited with $?"
  "$png_psnr" "$work/middle/frame-0015.png" "$work/white.png" --min-db 99 ||
    fail "the host shows a picture inside the empty edit"
}

# A 2 s tone of AAC (stereo, 44.1 kHz) played through 50 edits of 40 ms, each going on with the media
# where the one before ends: the host and qtml_play play it whole, and no join changes the slope of
# the sound more than FFmpeg's decode of the same file does, give or take the AAC's own noise.
contiguous_edits() {
  local pieces=() n player jump reference length expected
  ff -f lavfi -i "testsrc2=s=64x32:r=10:d=2" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=2.5" \
    -af "pan=stereo|c0=c0|c1=c0" -c:v libx264 -pix_fmt yuv420p -c:a aac "$work/pieces.mov" ||
    fail "ffmpeg could not make pieces.mov"
  for n in $(seq 0 49); do pieces+=("0.04@$(awk -v n="$n" 'BEGIN { print n * 0.04 }')"); done
  atoms edits "$work/pieces.mov" soun "${pieces[@]}" && atoms edits "$work/pieces.mov" vide 2@0 ||
    fail "could not cut pieces.mov"
  ff -i "$work/pieces.mov" -ac 2 -ar 48000 -c:a pcm_s16le "$work/pieces-ffmpeg.wav" || fail "ffmpeg could not decode pieces.mov"
  reference=$(measure jump "$work/pieces-ffmpeg.wav")
  expected=$(parts "$work/pieces-ffmpeg.wav" 440 | awk '{ print $3 }')
  play_each pieces 2.1
  for player in offscreen direct qtml; do
    jump=$(measure jump "$work/pieces-$player.wav")
    length=$(parts "$work/pieces-$player.wav" 440 | awk '{ print $3 }')
    near "$length" "$expected" 40 && awk -v j="$jump" -v r="$reference" 'BEGIN { exit !(j <= 2 * r + 64) }' ||
      fail "pieces, $player: 440 Hz for $length ms, slope changes up to $jump; FFmpeg: $expected ms, $reference"
  done
}

# A 3 s tone of AAC whose edits (in the file's own units: movie 1/1000 s, media 1/44100 s) are of the
# largest durations and media times a file holds, each played for 1.5 s: each row "NAME LATE EDIT...",
# LATE how much later than under an edit of the whole media from 0 the sound starts (the sink records
# from the first sound on: it is that much shorter, and starts alike), or "none" for silence.
largest=9223372036854775807
# clang-format off
extreme_edits=(
  "whole      0    $largest@0"
  "after-gap  1000 1000@-1 $largest@0"
  "late-media none 3000@$largest"
  "long-gap   none $largest@-1 3000@0"
  "again      0    500@0 $largest@0"
)
# clang-format on
largest_edits() {
  local row name late edits player onset length base_onset base_length
  ff -f lavfi -i "testsrc2=s=64x32:r=10:d=3" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" \
    -af "pan=stereo|c0=c0|c1=c0" -c:v libx264 -pix_fmt yuv420p -c:a aac "$work/extreme.mov" ||
    fail "ffmpeg could not make extreme.mov"
  cp "$work/extreme.mov" "$work/extreme-plain.mov"
  atoms raw-edits "$work/extreme-plain.mov" soun 3000@0 || fail "could not edit extreme-plain.mov"
  play_each extreme-plain 1.5
  for row in "${extreme_edits[@]}"; do
    read -r name late edits <<<"$row"
    cp "$work/extreme.mov" "$work/extreme-$name.mov"
    # shellcheck disable=SC2086 # the edits are words
    atoms raw-edits "$work/extreme-$name.mov" soun $edits || fail "could not edit extreme-$name.mov"
    play_each "extreme-$name" 1.5
    for player in offscreen direct qtml; do
      onset=$(measure onset "$work/extreme-$name-$player.wav" 2>/dev/null || echo none)
      length=$(measure length "$work/extreme-$name-$player.wav" 2>/dev/null || echo 0)
      base_onset=$(measure onset "$work/extreme-plain-$player.wav")
      base_length=$(measure length "$work/extreme-plain-$player.wav")
      if grep -q "runtime error" "$work/extreme-$name-$player.err"; then
        fail "extreme $name, $player: $(grep -m1 "runtime error" "$work/extreme-$name-$player.err")"
      elif [ "$late" = none ]; then
        [ "$onset" = none ] || fail "extreme $name, $player: sound at $onset ms, where the edits give none"
      else
        near "$onset" "$base_onset" 20 && near "$length" "$(awk -v b="$base_length" -v l="$late" 'BEGIN { print b - l }')" 20 ||
          fail "extreme $name, $player: $length ms of sound from $onset ms; $late ms less than $base_length from $base_onset expected"
      fi
    done
  done
}

# A sound track whose sample-to-chunk table names description 5 of 1, whose sample description
# table is empty, or whose edit list names a media time of -2, beside whole pictures: the pictures play (each player, FFmpeg's second picture at
# 0.3 s) and one line names the track left out.
damaged_sound() {
  local damage command argument name mode out
  ff -f lavfi -i "testsrc2=s=64x32:r=5:d=1" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1" \
    -c:v libx264 -pix_fmt yuv420p -c:a aac "$work/whole.mov" || fail "ffmpeg could not make whole.mov"
  ff -i "$work/whole.mov" -vf 'select=eq(n\,1)' -frames:v 1 -update 1 "$work/ref-2.png" ||
    fail "ffmpeg could not decode whole.mov"
  for damage in "description 5" "empty-stsd" "raw-edits 1000@-2"; do
    read -r command argument <<<"$damage"
    name="damaged-$command"
    cp "$work/whole.mov" "$work/$name.mov"
    atoms "$command" "$work/$name.mov" soun ${argument:+"$argument"} || fail "could not damage $name"
    for mode in offscreen direct; do
      out="$work/$name-$mode"
      AUDIO_SINK_FILE="$out.wav" "$modlet_host" "$library" play "$work/$name.mov" --fps 10 --frames 4 --png-every 3 \
        --"$mode" --stage 80x48 --rect 8,8,40,72 --out "$out" 2>"$out.err" ||
        fail "$mode play of $name exited with $? ($(head -c 300 "$out.err"))"
      "$png_psnr" "$out/frame-0003.png" "$work/ref-2.png" --at 8,8 --background FFFFFF ||
        fail "$mode play of $name: the picture differs"
      [ "$(wc -l <"$out.err")" = 1 ] && grep -q "track 2: .*; it is left out" "$out.err" ||
        fail "$mode play of $name: no single line names the track left out: $(head -c 300 "$out.err")"
    done
    "$modlet_host" "$library" member "$work/$name.mov" --get mediaValid >"$work/$name-member.txt" 2>/dev/null ||
      fail "the member of $name failed"
    grep -qx 'mediaValid = 1' "$work/$name-member.txt" || fail "$name: $(cat "$work/$name-member.txt")"
    AUDIO_SINK_FILE="$work/$name-qtml.wav" "$qtml_play" "$work/$name.mov" --ticks 18 --out "$work/$name-qtml.png" \
      2>"$work/$name-qtml.err" || fail "qtml_play of $name exited with $? ($(head -c 300 "$work/$name-qtml.err"))"
    "$png_psnr" "$work/$name-qtml.png" "$work/ref-2.png" || fail "qtml_play of $name: the picture differs"
  done
}

sections silent_first_parts cut_edits picture_edits contiguous_edits largest_edits damaged_sound
finish "e2e_cinebox_sound_edits: ok"
