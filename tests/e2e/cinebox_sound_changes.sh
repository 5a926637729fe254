#!/usr/bin/env bash
# Sound whose format changes part-way, as FFmpeg joins material with -c copy: MP3 from stereo to
# mono and back, AC-3 from 5.1 to 2.0 and from 2.0 to 5.1, MP3 from 44.1 to 22.05 to 48 kHz; each
# in .mov and .mp4, with and without pictures. Every player (the host offscreen and direct, and
# qtml_play for a movie with pictures) plays it to the end, and the sound it sends holds each part
# as FFmpeg's own decode does: at its own frequency, for as long, as loud.
# Also tracks joined from clips of other formats with one sample description per part (16-bit, float
# and AAC; AAC of other rates and channel counts; PCM stereo then mono), each part against FFmpeg's
# decode of its own clip; a part whose codec no decoder reads is as long a silence, named once.
set -u
modlet_host="$1"
library="$2"
qtml_play="$3"
. "$(dirname "$0")/checks.sh"
export QT_QPA_PLATFORM=offscreen
parts() { python3 "$(dirname "$0")/sound_parts.py" "$@"; }

# part NAME HZ RATE LAYOUT CODEC [FILTERS]: a second of an HZ tone in NAME, its layout "mono", "stereo" or
# "5.1" (the tone in the centre, as dialogue is), through the audio FILTERS after that.
part() {
  local name="$1" hz="$2" rate="$3" layout="$4" codec="$5" filters="${6:-}" pan
  case "$layout" in
    mono) pan="mono|c0=c0" ;;
    stereo) pan="stereo|c0=c0|c1=c0" ;;
    5.1) pan="5.1|FC=c0" ;;
  esac
  ff -f lavfi -i "sine=frequency=$hz:sample_rate=$rate:duration=1" -af "pan=$pan$filters" -c:a "$codec" "$work/$name" ||
    fail "ffmpeg could not make $name"
}

# Each movie: its codec and, per part, "HZ:RATE:LAYOUT". A mono part plays at full level on both
# sides, as the mixer plays any mono sound, where FFmpeg's stereo decode puts it 3 dB lower.
# clang-format off
movies=(
  "layout  libmp3lame 440:44100:stereo 660:44100:mono   990:44100:stereo"
  "down    ac3        440:48000:5.1    660:48000:stereo"
  "up      ac3        440:48000:stereo 660:48000:5.1"
  "rate    libmp3lame 440:44100:mono   660:22050:mono   990:48000:mono"
)
# clang-format on

# tones PARTS: the frequencies of the parts.
tones() {
  local piece
  for piece in $1; do echo "${piece%%:*}"; done
}

ff -f lavfi -i "testsrc2=s=64x32:r=10:d=3.2" -c:v libx264 -pix_fmt yuv420p "$work/pictures.mp4" ||
  fail "ffmpeg could not make the pictures"

format_changes() {
checked_movies=()  # "FRAMES FILE NAME PIECES" of each movie to play
for movie in "${movies[@]}"; do
  read -r name codec pieces <<<"$movie"
  extension=$([ "$codec" = ac3 ] && echo ac3 || echo mp3)
  : >"$work/$name.list"
  index=0
  for piece in $pieces; do
    IFS=: read -r hz rate layout <<<"$piece"
    part "$name-$index.$extension" "$hz" "$rate" "$layout" "$codec"
    echo "file '$work/$name-$index.$extension'" >>"$work/$name.list"
    index=$((index + 1))
  done
  for container in mov mp4; do
    ff -f concat -safe 0 -i "$work/$name.list" -c copy "$work/$name-sound.$container" ||
      fail "ffmpeg could not join $name.$container"
    ff -i "$work/pictures.mp4" -f concat -safe 0 -i "$work/$name.list" -map 0:v -map 1:a -c copy \
      "$work/$name-pictures.$container" || fail "ffmpeg could not join $name with pictures.$container"
    checked_movies+=("100 $name-sound.$container $name $pieces" "100 $name-pictures.$container $name $pieces")
  done
  # FFmpeg's decode, in the sink's format, and its parts.
  ff -i "$work/$name-sound.mov" -ac 2 -ar 48000 -c:a pcm_s16le "$work/$name-ffmpeg.wav" ||
    fail "ffmpeg could not decode $name"
  parts "$work/$name-ffmpeg.wav" $(tones "$pieces") >"$work/$name-ffmpeg.parts"
done
play_all
}

# Joined tracks, each part "HZ:RATE:LAYOUT:CODEC"; a CODEC of "unknown" is 16-bit PCM whose
# four-character code no decoder reads, heard as silence (and left out of the parts compared). Each
# part's tone has 0.1 s of silence before and after it, so the priming and padding of an AAC part,
# played here, are silence as well.
# clang-format off
joined=(
  "formats   440:44100:stereo:pcm_s16le 880:44100:stereo:pcm_f32le 660:44100:stereo:aac"
  "aacrates  440:44100:stereo:aac       880:22050:mono:aac          660:48000:stereo:aac"
  "pcmlayout 440:44100:stereo:pcm_s16le 660:44100:mono:pcm_s16le"
  "unknown   440:44100:stereo:pcm_s16le 880:44100:stereo:unknown    660:44100:stereo:aac"
)
# clang-format on
margins=",adelay=delays=100:all=1,apad=pad_dur=0.1"
joined_tracks() {
checked_movies=()
for movie in "${joined[@]}"; do
  read -r name formats <<<"$movie"
  files=()
  pieces=""
  : >"$work/$name.list"
  index=0
  for format in $formats; do
    IFS=: read -r hz rate layout codec <<<"$format"
    file="$work/$name-$index.mov"
    if [ "$codec" = unknown ]; then
      part "$name-$index.mov" "$hz" "$rate" "$layout" pcm_s16le "$margins"
      perl -pi -e 's/sowt/zqx9/g' "$file"
      ff -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 1.2 -c:a pcm_s16le "$file.wav" || fail "ffmpeg could not make silence"
    else
      part "$name-$index.mov" "$hz" "$rate" "$layout" "$codec" "$margins"
      pieces+="$hz:$rate:$layout "
      # The joined track plays every sample of a part, its priming too, each for as long as the sample
      # table says: the sound an AAC part's last packet decodes to past its duration is not heard.
      ff -ignore_editlist 1 -i "$file" -t "$(sound_seconds "$file")" -ac 2 -ar 48000 -c:a pcm_s16le "$file.wav" ||
        fail "ffmpeg could not decode $file"
    fi
    files+=("$file")
    echo "file '$file.wav'" >>"$work/$name.list"
    index=$((index + 1))
  done
  python3 "$(dirname "$0")/join_parts.py" "$work/joined-$name-sound.mov" "${files[@]}" &&
    python3 "$(dirname "$0")/join_parts.py" "$work/joined-$name-pictures.mov" "${files[@]}" \
      --beside "$work/pictures.mp4" || fail "could not join $name"
  ff -f concat -safe 0 -i "$work/$name.list" -c copy "$work/$name-ffmpeg.wav" || fail "ffmpeg could not join $name"
  parts "$work/$name-ffmpeg.wav" $(tones "$pieces") >"$work/$name-ffmpeg.parts"
  checked_movies+=("130 joined-$name-sound.mov $name $pieces" "130 joined-$name-pictures.mov $name $pieces")
done
play_all
# The part no decoder reads is named once a run, in one line.
for err in "$work"/joined-unknown-*.err; do
  [ "$(grep -c "zqx9" "$err")" = 1 ] || fail "$err does not name the unreadable part once: $(head -c 300 "$err")"
done
}

# compare SINK NAME PARTS: the parts of the sink against FFmpeg's decode of NAME.
compare() {
  local sink="$1" name="$2" pieces="$3" piece
  paste -d' ' <(parts "$sink" $(tones "$pieces")) "$work/$name-ffmpeg.parts" \
    <(for piece in $pieces; do [ "${piece##*:}" = mono ] && echo 1.4142 || echo 1; done) |
    awk -v what="$sink" '
      function off(a, b, by) { return a < b - by || a > b + by }
      function ratio(a, b, gain) { return b > 0 ? a / (b * gain) : 0 }
      {
        ok = $2 != "-" && !off($2, $8, 40) && !off($3, $9, 40) && !off($4, $10, $10 * 0.015)
        for (side = 5; side <= 6; side++) ok = ok && !off(ratio($side, $(side + 6), $13), 1, 0.05)
        if (!ok) { printf "FAIL: %s: the %s Hz part: at %s ms for %s ms, %s Hz, RMS %s/%s; FFmpeg: at %s ms for %s ms, %s Hz, RMS %s/%s (x%s)\n", what, $1, $2, $3, $4, $5, $6, $8, $9, $10, $11, $12, $13; bad = 1 }
      }
      END { exit bad }'
}

# check MOVIE NAME PARTS [FRAMES]: each player plays MOVIE to its end (FRAMES at 30 a second, 100 by
# default) with the sound FFmpeg decodes.
check() {
  local movie="$1" name="$2" pieces="$3" frames="${4:-100}" mode out
  failures=0
  for mode in offscreen direct; do
    out="$work/$movie-$mode"
    AUDIO_SINK_FILE="$out.wav" timeout 600 "$modlet_host" "$library" play "$work/$movie" --frames "$frames" \
      --png-every 0 --"$mode" --out "$out" 2>"$out.err" ||
      fail "$mode play of $movie exited with $? ($(head -c 300 "$out.err"))"
    compare "$out.wav" "$name" "$pieces" || failures=$((failures + 1))
  done
  if [[ "$movie" == *-pictures.* ]]; then
    out="$work/$movie-qtml"
    AUDIO_SINK_FILE="$out.wav" timeout 600 "$qtml_play" "$work/$movie" --ticks $((2 * frames)) --out "$out.png" \
      2>"$out.err" || fail "qtml_play of $movie exited with $? ($(head -c 300 "$out.err"))"
    compare "$out.wav" "$name" "$pieces" || failures=$((failures + 1))
  fi
  finish "$movie: ok"
}

# play_all: each movie of checked_movies is played and checked, four at a time.
play_all() {
checked=()
for movie in "${checked_movies[@]}"; do
  read -r frames file name pieces <<<"$movie"
  at_most 4
  (check "$file" "$name" "$pieces" "$frames") >"$work/$file.log" 2>&1 &
  checked+=("$file")
done
wait
for file in "${checked[@]}"; do
  cat "$work/$file.log"
  grep -qx "$file: ok" "$work/$file.log" || fail "$file did not pass"
done
}

sections format_changes joined_tracks
finish "e2e_cinebox_sound_changes: ok"
