#!/bin/bash
# Memory follows what a movie file holds, not what it declares: qtml_play stays under 128 MB of peak
# memory for files under 1 MB that declare millions of samples or the largest box a movie may have.
set -uo pipefail
player="$1" media="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A movie of a few hundred bytes whose one video track declares SAMPLES one-byte samples.
tiny_movie() {
  python3 - "$1" "$2" <<'PY'
import struct, sys
path, samples = sys.argv[1], int(sys.argv[2])
def atom(kind, *parts):
    body = b"".join(parts)
    return struct.pack(">I", 8 + len(body)) + kind + body
u32 = lambda *values: struct.pack(">" + "I" * len(values), *values)
matrix = u32(0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)
entry = u32(86) + b"png " + bytes(6) + struct.pack(">H", 1) + bytes(16) + struct.pack(">HH", 160, 120) + bytes(50)
stbl = atom(b"stbl", atom(b"stsd", u32(0, 1), entry), atom(b"stts", u32(0, 1, samples, 1)),
            atom(b"stsc", u32(0, 1, 1, samples, 1)), atom(b"stsz", u32(0, 1, samples)),
            atom(b"stco", u32(0, 1, 0)))
mdia = atom(b"mdia", atom(b"mdhd", u32(0, 0, 0, 600, samples), bytes(4)),
            atom(b"hdlr", u32(0), b"mhlr", b"vide", bytes(13)), atom(b"minf", stbl))
trak = atom(b"trak", atom(b"tkhd", u32(0xF, 0, 0, 1, 0, samples), bytes(16), matrix, u32(160 << 16, 120 << 16)), mdia)
moov = atom(b"moov", atom(b"mvhd", u32(0, 0, 0, 600, samples, 0x10000), struct.pack(">H", 0x100), bytes(10),
                          matrix, bytes(24), u32(2)), trak)
open(path, "wb").write(atom(b"ftyp", b"qt  ", u32(0), b"qt  ") + moov)
PY
}

# peak_kb MOVIE: plays MOVIE for 90 ticks and prints the player's peak resident memory in kB and its
# exit status.
peak_kb() {
  python3 - "$player" "$1" "$work/frame.png" <<'PY'
import resource, subprocess, sys
player, movie, out = sys.argv[1:]
status = subprocess.run([player, movie, "--ticks", "90", "--out", out], timeout=600).returncode
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, status)
PY
}

export QT_QPA_PLATFORM=offscreen
# Under the sanitizers every allocation carries their bookkeeping: the bound is for the real build.
limit_kb=$((128 * 1024))
if [[ $(ldd "$player") == *libclang_rt.asan* ]]; then limit_kb=$((1024 * 1024)); fi
tiny_movie "$work/millions.mov" $((8 << 20))  # past what any file may hold: refused
tiny_movie "$work/million.mov" $((1 << 20))   # as many as any file may hold: opens
for movie in "$work/millions.mov" "$work/million.mov" "$media/huge_box.mov"; do
  size=$(stat -c %s "$movie")
  [ "$size" -lt 1048576 ] || fail "$movie is not under 1 MB"
  read -r kb status < <(peak_kb "$movie" 2>"$work/err")
  echo "$(basename "$movie"): $size bytes, peak $kb kB, status $status"
  [ "$kb" -lt "$limit_kb" ] || fail "$(basename "$movie") took $kb kB at its peak"
  case "$(basename "$movie")" in
  millions.mov) [ "$status" = 1 ] && grep -q 'cannot open' "$work/err" || fail "millions.mov was not refused" ;;
  huge_box.mov)
    [ "$status" = 0 ] || fail "huge_box.mov ended with $status"
    grep -q 'declares a box of 32767x32767; drawn at 138x138' "$work/err" || fail "huge_box.mov: $(cat "$work/err")"
    ;;
  esac
done
[ "$failures" -eq 0 ] && echo "e2e_qtml_play_memory: ok" || exit 1
