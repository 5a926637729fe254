#!/usr/bin/env bash
# Picture tracks joined from clips of other formats, one sample description per part (H.264 with
# other parameter sets, H.264 of other sizes, H.264 then MJPEG): qtml_play and the host (offscreen
# and direct) show each part's pictures as FFmpeg decodes its own clip. And a picture track that
# starts late (an empty edit): a loop or a jump back into the empty edit shows what the first pass
# showed there, offscreen as direct to the stage, never the last picture drawn.
set -u
qtml_play="$1"
modlet_host="$2"
library="$3"
png_psnr="$4"
png_equal="$5"
. "$(dirname "$0")/checks.sh"
export QT_QPA_PLATFORM=offscreen
export AUDIO_SINK_FILE="$work/sound.wav"  # no sound in these, but never the speakers

# clip NAME SIZE SOURCE CODEC OPTIONS...: a second of pictures at 5 a second.
clip() {
  local name="$1" size="$2" source="$3" codec="$4"
  shift 4
  ff -f lavfi -i "$source=s=$size:r=5:d=1" -c:v "$codec" "$@" "$work/$name.mov" || fail "ffmpeg could not make $name"
}
# picture CLIP N: FFmpeg's decode of picture N (from 0) of CLIP, as ref-CLIP-N.png.
picture() {
  ff -i "$work/$1.mov" -vf "select=eq(n\,$2)" -frames:v 1 -update 1 "$work/ref-$1-$2.png" ||
    fail "ffmpeg could not decode $1"
}

h264=(-pix_fmt yuv420p -bf 0)
clip baseline 96x64 testsrc2 libx264 "${h264[@]}" -profile:v baseline
clip high 96x64 smptebars libx264 "${h264[@]}" -profile:v high -x264-params cabac=1:8x8dct=1
clip small 64x48 testsrc2 libx264 "${h264[@]}"
clip mjpeg 96x64 smptebars mjpeg -pix_fmt yuvj420p -q:v 2
for name in baseline high mjpeg; do picture "$name" 2; done

# Each joined movie: its parts, and per part the clip whose third picture (0.4-0.6 s into the
# part) it shows, "-" for a part drawn scaled into the larger box (not compared).
# clang-format off
movies=(
  "parameters baseline:baseline high:high"
  "sizes      small:-           high:high"
  "codecs     baseline:baseline mjpeg:mjpeg"
)
# clang-format on

# check NAME PART CLIP: qtml_play and the host in both modes show CLIP's third picture at 0.5 s into
# part PART (0 or 1).
check() {
  local name="$1" part="$2" reference="$work/ref-$3-2.png" mode out
  "$qtml_play" "$work/$name.mov" --ticks $((30 + 60 * part)) --out "$work/$name-$part-qtml.png" \
    2>"$work/$name-qtml.err" || fail "qtml_play $name exited with $? ($(head -c 300 "$work/$name-qtml.err"))"
  "$png_psnr" "$work/$name-$part-qtml.png" "$reference" || fail "qtml_play $name: part $part differs"
  for mode in offscreen direct; do
    out="$work/$name-$mode"
    "$png_psnr" "$out/$(printf 'frame-%04d.png' $((5 + 10 * part)))" "$reference" --at 8,8 --background FFFFFF ||
      fail "$mode play of $name: part $part differs"
  done
}

for movie in "${movies[@]}"; do
  read -r name parts <<<"$movie"
  files=()
  for part in $parts; do files+=("$work/${part%%:*}.mov"); done
  python3 "$(dirname "$0")/join_parts.py" "$work/$name.mov" "${files[@]}" || fail "could not join $name"
  for mode in offscreen direct; do
    out="$work/$name-$mode"
    "$modlet_host" "$library" play "$work/$name.mov" --fps 10 --frames 20 --png-every 5 --"$mode" \
      --stage 112x80 --rect 8,8,72,104 --out "$out" 2>"$out.err" ||
      fail "$mode play of $name exited with $? ($(head -c 300 "$out.err"))"
  done
  index=0
  for part in $parts; do
    [ "${part##*:}" = - ] || check "$name" "$index" "${part##*:}"
    index=$((index + 1))
  done
done

# The empty edit: pictures from 1.5 s to 2.5 s. First pass, a loop and a jump back (at frame 20, to
# 0.5 s) each show at the same movie time what the first pass shows: frames 5 and 7 (0.5 s, 0.7 s),
# 30 (0.5 s into the loop's second pass) and 22 (0.7 s after the jump).
ff -itsoffset 1.5 -i "$work/baseline.mov" -c copy "$work/late.mov" || fail "ffmpeg could not delay the pictures"
picture baseline 1
echo "20 sprite 1 set movietime 30" >"$work/jump.score"
for mode in offscreen direct; do
  out="$work/loop-$mode"
  "$modlet_host" "$library" play "$work/late.mov" --fps 10 --frames 32 --png-every 1 --loop --"$mode" \
    --stage 112x80 --rect 8,8,72,104 --out "$out" 2>"$out.err" ||
    fail "$mode loop of late.mov exited with $? ($(head -c 300 "$out.err"))"
  "$png_psnr" "$out/frame-0018.png" "$work/ref-baseline-1.png" --at 8,8 --background FFFFFF ||
    fail "$mode loop of late.mov: the picture at 1.8 s differs"
  "$png_equal" "$out/frame-0030.png" "$out/frame-0005.png" ||
    fail "$mode loop of late.mov: the empty edit shows another picture on the second pass"
  out="$work/jump-$mode"
  "$modlet_host" "$library" play "$work/late.mov" --fps 10 --frames 24 --png-every 1 --score "$work/jump.score" \
    --"$mode" --stage 112x80 --rect 8,8,72,104 --out "$out" 2>"$out.err" ||
    fail "$mode jump in late.mov exited with $? ($(head -c 300 "$out.err"))"
  "$png_psnr" "$out/frame-0018.png" "$work/ref-baseline-1.png" --at 8,8 --background FFFFFF ||
    fail "$mode jump in late.mov: the picture at 1.8 s differs"
  "$png_equal" "$out/frame-0022.png" "$out/frame-0007.png" ||
    fail "$mode jump in late.mov: the empty edit shows another picture after the jump"
done
# Offscreen shows in the empty edit what direct drawing shows.
"$png_equal" "$work/loop-offscreen/frame-0030.png" "$work/loop-direct/frame-0030.png" ||
  fail "the empty edit offscreen differs from direct to the stage"

finish "e2e_cinebox_joined_pictures: ok"
