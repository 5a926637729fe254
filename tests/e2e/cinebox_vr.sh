#!/usr/bin/env bash
# Panorama sprites on the demo host: a drag pans the view (also when it leaves the sprite), the
# hot spot under the mouse is entered, triggered and left, each event reaching the sprite's
# handler as a "SendSprite" script; a handler that answers #Cancel keeps a tour on its node.
set -u
modlet_host="$1"
library="$2"
media="$3"
data="$4"
png_equal="$5"
. "$(dirname "$0")/checks.sh"

timeout 300 "$modlet_host" "$library" play "$media/pano.mov" --score "$data/pano.score" --frames 10 \
  --stage 400x240 --png-every 5 --out "$work/pano" || fail "play pano.mov exited with $?"
# The sprite callback's counts are the demo host's business, not the panorama's.
grep -v ' redraws ' "$work/pano/transcript.txt" | diff -u "$data/pano_transcript.txt" - ||
  fail "the pano.mov transcript differs"
for frame in 0000 0005; do
  "$png_equal" "$work/pano/frame-$frame.png" "$data/pano_frame_$frame.png" || fail "pano.mov frame $frame differs"
done

# The older host (kind 0): the same events reach the sprite as VREvent messages, its stage window
# is found through its own stage, and no cursor command is sent.
timeout 300 "$modlet_host" --host-kind 0 "$library" play "$media/pano.mov" --score "$data/pano.score" \
  --frames 10 --stage 400x240 --png-every 0 --out "$work/pano0" || fail "kind 0: play pano.mov exited with $?"
cat "$work/pano0/transcript.txt"
for line in 'frame 3 at 100 ms: script VREvent #panned' 'frame 5 at 167 ms: sprite 1 get pan = 20.0' \
  'frame 6 at 200 ms: script VREvent #enterSpot, 1' 'frame 8 at 267 ms: script VREvent #clickSpot, 1' \
  'frame 9 at 300 ms: script VREvent #leaveSpot, 1'; do
  grep -qxF "$line" "$work/pano0/transcript.txt" || fail "kind 0: no line '$line'"
done
! grep -q 'set the cursor' "$work/pano0/transcript.txt" || fail "kind 0: a cursor command was sent"

# Leaving node 1 for node 2 runs the leaving handler first; only its #Cancel keeps node 1.
for handler in "" "leaveNode=#Cancel"; do
  out="$work/tour${handler:+-cancel}"
  timeout 300 "$modlet_host" ${handler:+--handler "$handler"} "$library" play "$media/tour.mov" \
    --score "$data/tour.score" --frames 4 --png-every 0 --out "$out" || fail "play tour.mov exited with $?"
  cat "$out/transcript.txt"
  grep -qx 'frame 2 at 67 ms: script SendSprite 1, #leaveNode, 1, 2' "$out/transcript.txt" ||
    fail "${handler:-no handler}: the leaving handler was not called with nodes 1 and 2"
  if [ -n "$handler" ]; then
    node=1 entered=0
  else
    node=2 entered=1
  fi
  grep -qx "frame 3 at 100 ms: sprite 1 get node = $node" "$out/transcript.txt" ||
    fail "${handler:-no handler}: the tour is not on node $node"
  [ "$(grep -c '#enterNode, 2$' "$out/transcript.txt")" = "$entered" ] ||
    fail "${handler:-no handler}: node 2 was entered a wrong number of times"
done

finish "e2e_cinebox_vr: ok"
