#!/usr/bin/env bash
# Movies as the ffmpeg command-line encoders make them, played by qtml_play and by the host
# (offscreen and direct to a larger stage), against FFmpeg's own decode and conversion:
# - H.264 4:2:0 pictures of every width: each column matches (PSNR), nothing is drawn outside the
#   sprite, every run ends well (a conversion that ran past its rows stops the program);
# - BT.709, BT.2020 and full-range pictures in the colours the stream declares, 4:4:4 pictures on
#   every frame;
# - a codec no installed decoder reads is named once, and the member calls its track #unknown; a
#   decoder that refuses every sample says each thing once;
# - pictures that end before the sound stay on stage direct to the stage, also after the end;
# - a picture track switched off leaves the sprite's background, not its last picture.
set -u
qtml_play="$1"
modlet_host="$2"
library="$3"
png_psnr="$4"
. "$(dirname "$0")/checks.sh"
export QT_QPA_PLATFORM=offscreen
export AUDIO_SINK_FILE="$work/sound.wav"  # sound goes to a file, not the speakers

# encode NAME SECONDS WIDTHxHEIGHT FFMPEG_OUTPUT_OPTIONS...: a test picture at 5 frames a second.
encode() {
  local name="$1" seconds="$2" size="$3"
  shift 3
  ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=s=$size:r=5:d=$seconds" -c:v libx264 "$@" \
    "$work/$name.mov" || fail "ffmpeg could not make $name"
}

# reference NAME...: FFmpeg's decode of the second picture of each NAME.mov, as ref-NAME-2.png.
reference() {
  local inputs=() outputs=() index=0 name
  for name in "$@"; do
    inputs+=(-i "$work/$name.mov")
    outputs+=(-map "$index:v" -vf 'select=eq(n\,1)' -frames:v 1 -update 1 "$work/ref-$name-2.png")
    index=$((index + 1))
  done
  ffmpeg -nostdin -loglevel error -y "${inputs[@]}" "${outputs[@]}" || fail "ffmpeg could not decode $*"
}

# qtml_frame NAME: qtml_play shows the second picture (0.2-0.4 s) at 0.3 s.
qtml_frame() {
  "$qtml_play" "$work/$1.mov" --ticks 18 --out "$work/qtml-$1.png" 2>"$work/qtml-$1.err" ||
    fail "qtml_play $1 exited with $? ($(head -c 300 "$work/qtml-$1.err"))"
  "$png_psnr" "$work/qtml-$1.png" "$work/ref-$1-2.png" || fail "qtml_play $1: the picture differs"
}

# host_frame NAME MODE WIDTH HEIGHT: the host's stage, 8 pixels larger than the sprite all round,
# at its frame 3 at 10 frames a second (0.3 s) shows the second picture inside the sprite and its
# white stage outside.
host_frame() {
  local name="$1" mode="$2" width="$3" height="$4" out="$work/$1-$2"
  "$modlet_host" "$library" play "$work/$name.mov" --fps 10 --frames 4 --png-every 3 --"$mode" \
    --stage "$((width + 16))x$((height + 16))" --rect "8,8,$((height + 8)),$((width + 8))" --out "$out" \
    2>"$out.err" || fail "$mode play of $name exited with $? ($(head -c 300 "$out.err"))"
  "$png_psnr" "$out/frame-0003.png" "$work/ref-$name-2.png" --at 8,8 --background FFFFFF ||
    fail "$mode play of $name: the picture differs or is drawn outside the sprite"
}

# check_width WIDTH: qtml_play and the host in both modes draw the movie WIDTH pixels wide (run
# in a subshell: it ends with the verdict on its own checks).
check_width() {
  local height=$(($1 < 32 ? $1 : 32))
  failures=0
  qtml_frame "w$1"
  host_frame "w$1" offscreen "$1" "$height"
  host_frame "w$1" direct "$1" "$height"
  finish "width $1: ok"
}

# The movies of every width, made by one ffmpeg and decoded by another.
every_width() {
widths=(2 4 6 8 10 98 100 102 104 106 108 118 120 122 124 126 130 200 426 854)
inputs=() outputs=() names=()
for index in "${!widths[@]}"; do
  width=${widths[$index]}
  inputs+=(-f lavfi -i "testsrc2=s=${width}x$((width < 32 ? width : 32)):r=5:d=0.6")
  outputs+=(-map "$index:v" -c:v libx264 -pix_fmt yuv420p "$work/w$width.mov")
  names+=("w$width")
done
ffmpeg -nostdin -loglevel error -y "${inputs[@]}" "${outputs[@]}" || fail "ffmpeg could not make the movies"
reference "${names[@]}"
# Four widths at a time, each in a subshell of its own that reports its failures.
for width in "${widths[@]}"; do
  at_most 4
  (check_width "$width") >"$work/width-$width.log" 2>&1 &
done
wait
for width in "${widths[@]}"; do
  cat "$work/width-$width.log"
  grep -q "^width $width: ok$" "$work/width-$width.log" || fail "width $width did not pass"
done
}

# The colours the stream declares: matrix and range.
declared_colours() {
encode bt709 0.6 176x96 -vf scale=out_color_matrix=bt709 -pix_fmt yuv420p -colorspace bt709 \
  -color_primaries bt709 -color_trc bt709
encode bt2020 0.6 176x96 -vf scale=out_color_matrix=bt2020 -pix_fmt yuv420p -colorspace bt2020nc \
  -color_primaries bt2020 -color_trc bt2020-10
encode yuvj 0.6 176x96 -vf scale=out_range=full -pix_fmt yuvj420p
encode fullrange 0.6 176x96 -vf scale=out_range=full -pix_fmt yuv420p -color_range pc
reference bt709 bt2020 yuvj fullrange
for name in bt709 bt2020 yuvj fullrange; do
  qtml_frame "$name"
  host_frame "$name" offscreen 176 96
done
}

# 4:4:4 pictures keep the colours the stream declares on every frame, offscreen and direct to the
# stage: H.264 High 4:4:4 and DNxHR 444 tagged BT.709, and an untagged H.264 4:4:4 picture above
# 1024x576, which is BT.709 as encoders write it (FFmpeg is told so for its reference).
# every_frame NAME MODE WIDTH HEIGHT: the host's frames 1, 3, ... 9 at 10 frames a second show the
# movie's pictures 1-5 (one each 0.2 s) inside the sprite.
four_four_four() {
every_frame() {
  local name="$1" mode="$2" width="$3" height="$4" out="$work/$1-$2" picture
  "$modlet_host" "$library" play "$work/$name.mov" --fps 10 --frames 10 --png-every 1 --"$mode" \
    --stage "$((width + 16))x$((height + 16))" --rect "8,8,$((height + 8)),$((width + 8))" --out "$out" \
    2>"$out.err" || fail "$mode play of $name exited with $? ($(head -c 300 "$out.err"))"
  for picture in 1 2 3 4 5; do
    "$png_psnr" "$out/frame-000$((2 * picture - 1)).png" "$work/ref-$name-$picture.png" --at 8,8 \
      --background FFFFFF || fail "$mode play of $name: picture $picture differs"
  done
}
tagged=(-colorspace bt709 -color_primaries bt709 -color_trc bt709)
ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=s=176x96:r=5:d=1" -f lavfi -i "testsrc2=s=256x128:r=5:d=1" \
  -f lavfi -i "testsrc2=s=1040x592:r=5:d=1" -filter_complex \
  "[0]scale=out_color_matrix=bt709[a];[1]scale=out_color_matrix=bt709[b];[2]scale=out_color_matrix=bt709[c]" \
  -map '[a]' -c:v libx264 -pix_fmt yuv444p "${tagged[@]}" "$work/h264_444.mov" \
  -map '[b]' -c:v dnxhd -profile:v dnxhr_444 -pix_fmt yuv444p10le "${tagged[@]}" "$work/dnxhr_444.mov" \
  -map '[c]' -c:v libx264 -pix_fmt yuv444p "$work/untagged_444.mov" || fail "ffmpeg could not make the 4:4:4 movies"
ffmpeg -nostdin -loglevel error -y -i "$work/h264_444.mov" -i "$work/dnxhr_444.mov" -i "$work/untagged_444.mov" \
  -map 0:v "$work/ref-h264_444-%d.png" -map 1:v "$work/ref-dnxhr_444-%d.png" \
  -map 2:v -vf scale=in_color_matrix=bt709,format=rgb24 "$work/ref-untagged_444-%d.png" ||
  fail "ffmpeg could not decode the 4:4:4 movies"
for movie in h264_444:176:96 dnxhr_444:256:128 untagged_444:1040:592; do
  IFS=: read -r name width height <<<"$movie"
  for mode in offscreen direct; do every_frame "$name" "$mode" "$width" "$height"; done
done
}

# A codec no installed decoder reads: one line names it, and the member's track is #unknown.
unreadable_pictures() {
encode nodecoder 0.6 64x32 -pix_fmt yuv420p
perl -pi -e 's/avc1/zqx9/g' "$work/nodecoder.mov"
"$modlet_host" "$library" play "$work/nodecoder.mov" --frames 10 --out "$work/nodecoder" \
  2>"$work/nodecoder.err" || fail "the play of a movie no decoder reads exited with $?"
[ "$(grep -c "zqx9" "$work/nodecoder.err")" = 1 ] && [ "$(wc -l <"$work/nodecoder.err")" = 1 ] ||
  fail "no single line names the codec no decoder reads: $(cat "$work/nodecoder.err")"
"$qtml_play" "$work/nodecoder.mov" --ticks 18 --out "$work/nodecoder.png" 2>"$work/nodecoder-qtml.err" ||
  fail "qtml_play of a movie no decoder reads exited with $?"
grep -q "zqx9" "$work/nodecoder-qtml.err" || fail "qtml_play does not name the codec no decoder reads"
"$modlet_host" "$library" member "$work/nodecoder.mov" --call trackType 1 >"$work/nodecoder-type.txt" \
  2>/dev/null || fail "the member of a movie no decoder reads failed"
grep -qx 'trackType = #unknown' "$work/nodecoder-type.txt" ||
  fail "the member calls the unreadable track $(cat "$work/nodecoder-type.txt")"

# A decoder that refuses every sample (H.264 whose samples are overwritten) says each thing once.
encode refused 2 64x32 -pix_fmt yuv420p
mdat=$(grep -obUa mdat "$work/refused.mov" | head -1 | cut -d: -f1)
mdat_size=$(od -An -tu1 -j$((mdat - 4)) -N4 "$work/refused.mov" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
yes qtml | tr -d '\n' | head -c $((mdat_size - 8)) |
  dd of="$work/refused.mov" bs=4096 seek=$((mdat + 4)) oflag=seek_bytes conv=notrunc status=none
"$modlet_host" "$library" play "$work/refused.mov" --frames 60 --png-every 0 --out "$work/refused" \
  2>"$work/refused.err" || fail "the play of refused samples exited with $?"
[ -s "$work/refused.err" ] && [ "$(wc -l <"$work/refused.err")" -le 10 ] ||
  fail "the refused samples gave $(wc -l <"$work/refused.err") log lines: $(sort "$work/refused.err" | uniq -c | head -5)"
}

# Pictures for 0.4 s, sound for 1 s: direct to the stage the last picture stays, also after the end.
pictures_end() {
ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=s=64x32:r=5:d=0.4" -f lavfi \
  -i "sine=frequency=440:duration=1" -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le "$work/short.mov" ||
  fail "ffmpeg could not make short.mov"
reference short
"$modlet_host" "$library" play "$work/short.mov" --frames 40 --png-every 1 --direct --stage 80x48 \
  --rect 8,8,40,72 --out "$work/short" 2>"$work/short.err" || fail "the direct play of short.mov exited with $?"
for frame in 0020 0039; do
  "$png_psnr" "$work/short/frame-$frame.png" "$work/ref-short-2.png" --at 8,8 --background FFFFFF ||
    fail "direct to the stage, frame $frame after the pictures ended is not the last picture"
done

# The only picture track switched off at frame 5: the sprite shows its white background from then on.
printf '%s\n' "5 sprite 1 call setTrackEnabled 1 0" >"$work/off.score"
encode off 1 64x32 -pix_fmt yuv420p
"$modlet_host" "$library" play "$work/off.mov" --frames 8 --png-every 7 --score "$work/off.score" \
  --out "$work/off" 2>"$work/off.err" || fail "the play switching its track off exited with $?"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=white:s=64x32" -frames:v 1 "$work/white.png"
"$png_psnr" "$work/off/frame-0007.png" "$work/white.png" --min-db 99 ||
  fail "the switched-off track still shows a picture"
}

sections every_width declared_colours four_four_four unreadable_pictures pictures_end
finish "e2e_cinebox_pictures: ok"
