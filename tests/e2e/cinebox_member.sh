#!/usr/bin/env bash
# A QuickTime cast member made from a movie file: its stored data survives a save and a load byte
# for byte, its thumbnail matches the golden picture, picture files become its mask, and a member
# on a loopback URL reports how much of its movie arrived.
set -u
modlet_host="$1"
library="$2"
movie="$3"
golden="$4"
png_equal="$5"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/../../platform/testmain/test_servers.sh"

cd "$work"
"$modlet_host" "$library" member "$movie" --save a.bin || fail "save exited with $?"
"$modlet_host" "$library" member "$movie" --load a.bin --save b.bin || fail "load and save exited with $?"
cmp a.bin b.bin || fail "the saved data differs after a load"
[ "$(stat -c %s a.bin)" = 54 ] && [ "$(stat -c %s b.bin)" = 54 ] || fail "stored data is not 54 bytes"

"$modlet_host" "$library" member "$movie" --thumbnail 100x100 --out t.png >log || fail "thumbnail exited with $?"
cat log
grep -qx 'thumbnail 100x100: 0x00000000' log || fail "the thumbnail was not drawn"
"$png_equal" t.png "$golden" || fail "the thumbnail differs from $golden"

# Picture files as mask members: black and white gives a 1-bit picture, greys an 8-bit one.
data="$(dirname "$golden")"
"$modlet_host" "$library" member "$movie" --mask "$data/cinebox_mask_frame.png" --get mask \
  --mask "$data/cinebox_mask_grey.png" --get mask --set mask=0 --get mask >mask.log || fail "mask exited with $?"
cat mask.log
grep -q ': member 2, 1-bit 12 x 6$' mask.log || fail "the black and white picture is not a 1-bit member"
grep -q ': member 3, 8-bit 12 x 6$' mask.log || fail "the grey picture is not an 8-bit member"
[ "$(grep -cx 'set mask: 0x00000000' mask.log)" = 3 ] || fail "a mask was refused"
grep -qx 'mask = (member 3 of castLib 1)' mask.log || fail "the member does not name its mask"
grep -qx 'mask = void' mask.log || fail "mask 0 does not clear the mask"
# The older host (kind 0) names the mask member by its number.
"$modlet_host" --host-kind 0 "$library" member "$movie" --mask "$data/cinebox_mask_frame.png" --get mask \
  --set mask=0 --get mask >mask0.log || fail "kind 0: mask exited with $?"
cat mask0.log
grep -qx 'mask = 2' mask0.log || fail "kind 0: the member does not name its mask by number"
grep -qx 'mask = 0' mask0.log || fail "kind 0: mask 0 does not clear the mask"

# A member on a URL, served by a loopback web server (no range requests: read start to end).
cp "$movie" served.mov
port=$((20000 + RANDOM % 20000))
start_server python3 -m http.server "$port" --bind 127.0.0.1 >server.log 2>&1
for _ in $(seq 3000); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/served.mov')" 2>/dev/null && break
  sleep 0.1
done
# Streaming on (the default) opens the movie from the URL itself, off from the host's cached copy.
for streaming in 1 0; do
  timeout 300 "$modlet_host" "$library" member "http://127.0.0.1:$port/served.mov" --set streaming=$streaming \
    --get percentStreamed --get mediaValid --get duration >url.log 2>&1 || fail "the URL member exited with $?"
  cat url.log
  grep -qx 'percentStreamed = 100' url.log || fail "the URL member (streaming $streaming) did not report 100 percent"
  grep -qx 'mediaValid = 1' url.log || fail "the URL member's movie (streaming $streaming) is not valid"
  grep -q '^duration = [1-9]' url.log || fail "the URL member (streaming $streaming) has no movie"
done

finish "e2e_cinebox_member: ok"
