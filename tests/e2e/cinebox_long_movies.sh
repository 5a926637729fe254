#!/usr/bin/env bash
# What a long movie costs follows what its file holds, played by the host and by qtml_play:
# - movies of 250,000 and 1,000,000 edits (4 ms each, pictures and AAC sound, jumping about a 10 s
#   media) show their first picture, as FFmpeg decodes it, and play their sound, within a few
#   hundred MB of peak memory;
# - a headless play of a long AAC movie on the fast clock holds about the sound it queues ahead,
#   not the sound of the whole movie, and records all of it.
# The time these take goes to bench/long_movies.
set -u
modlet_host="$1" library="$2" qtml_play="$3" png_psnr="$4"
. "$(dirname "$0")/checks.sh"
export QT_QPA_PLATFORM=offscreen
measure() { python3 "$(dirname "$0")/sink_sound.py" "$@"; }
# below VALUE LIMIT: VALUE (decimals allowed; "none" is not) is under LIMIT.
below() { awk -v v="$1" -v l="$2" 'BEGIN { exit !(v != "none" && v < l) }'; }
# seconds_of WAV: how long the WAV file lasts, from its header.
seconds_of() { python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / w.getframerate())' "$1"; }
atoms() { python3 "$(dirname "$0")/movie_atoms.py" "$@"; }
# Under the sanitizers every allocation carries their bookkeeping: the bounds are for the real build.
sanitized=false
if [[ $(ldd "$qtml_play") == *libclang_rt.asan* ]]; then sanitized=true; fi
# Their quarantine keeps freed memory aside (256 MB by default), which would read as growth: without it
# a play's peak is what it holds.
if $sanitized; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
fi

# peak_kb COMMAND...: runs COMMAND and prints its peak resident memory in kB and its exit status.
peak_kb() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
status = subprocess.run(sys.argv[1:], timeout=1200).returncode
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, status)
PY
}

edit_lists() {
  local limit_kb=$((400 * 1024)) count movie out kb status onset
  if $sanitized; then limit_kb=$((1536 * 1024)); fi
  ff -f lavfi -i "testsrc2=s=64x48:r=10:d=10" -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=10" \
    -c:v libx264 -pix_fmt yuv420p -c:a aac "$work/base.mov" &&
    ff -i "$work/base.mov" -frames:v 1 -update 1 "$work/first.png" || fail "ffmpeg could not make the movie"
  for count in 250000 1000000; do
    movie="$work/edits-$count.mov"
    cp "$work/base.mov" "$movie"
    atoms cycle-edits "$movie" vide "$count" 4 && atoms cycle-edits "$movie" soun "$count" 4 ||
      fail "could not write $count edits"
    out="$work/host-$count"
    read -r kb status < <(AUDIO_SINK_FILE="$out.wav" peak_kb "$modlet_host" "$library" play "$movie" --frames 16 \
      --png-every 15 --out "$out" 2>"$out.err")
    echo "$count edits, the host: peak $kb kB, status $status"
    [ "$status" = 0 ] || fail "the host's play of $count edits exited with $status ($(head -c 300 "$out.err"))"
    [ "$kb" -lt "$limit_kb" ] || fail "the host's play of $count edits took $kb kB at its peak"
    "$png_psnr" "$out/frame-0000.png" "$work/first.png" || fail "the host's first picture of $count edits differs"
    onset=$(measure onset "$out.wav")
    below "$onset" 50 || fail "the host's sound of $count edits starts at $onset ms"
    out="$work/qtml-$count"
    read -r kb status < <(AUDIO_SINK_FILE="$out.wav" peak_kb "$qtml_play" "$movie" --ticks 60 --out "$out.png" \
      2>"$out.err")
    echo "$count edits, qtml_play: peak $kb kB, status $status"
    [ "$status" = 0 ] || fail "qtml_play of $count edits exited with $status ($(head -c 300 "$out.err"))"
    [ "$kb" -lt "$limit_kb" ] || fail "qtml_play of $count edits took $kb kB at its peak"
  done
}

# Ten minutes of AAC at 44.1 kHz stereo beside a picture a second, played whole and for its first ten
# seconds: the whole play peaks within 16 MB of the short one (the whole sound, as the sink takes it at
# 48 kHz stereo, is 110 MB), and the sink records all of it.
long_sound() {
  local minutes=10 player seconds out kb status peaks length
  ff -f lavfi -i "testsrc2=s=32x24:r=1:d=$((minutes * 60))" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$((minutes * 60))" \
    -af "pan=stereo|c0=c0|c1=c0" -c:v libx264 -pix_fmt yuv420p -c:a aac "$work/long.mov" ||
    fail "ffmpeg could not make the long movie"
  for player in host qtml; do
    peaks=()
    for seconds in 10 $((minutes * 60)); do
      out="$work/long-$player-$seconds"
      if [ "$player" = host ]; then
        read -r kb status < <(AUDIO_SINK_FILE="$out.wav" peak_kb "$modlet_host" "$library" play "$work/long.mov" \
          --fps 10 --frames $((seconds * 10)) --png-every 0 --out "$out" 2>"$out.err")
      else
        read -r kb status < <(AUDIO_SINK_FILE="$out.wav" peak_kb "$qtml_play" "$work/long.mov" \
          --ticks $((seconds * 60)) --out "$out.png" 2>"$out.err")
      fi
      echo "$seconds s of the long movie, $player: peak $kb kB, status $status"
      [ "$status" = 0 ] || fail "the $player's play of the long movie exited with $status ($(head -c 300 "$out.err"))"
      peaks+=("$kb")
    done
    [ "${peaks[1]}" -lt $((peaks[0] + 16 * 1024)) ] ||
      fail "the $player's whole play of the long movie peaked at ${peaks[1]} kB, its first 10 s at ${peaks[0]} kB"
    length=$(seconds_of "$out.wav")
    below $((minutes * 60 - 1)) "$length" || fail "the $player recorded $length s of the long movie"
    rm -f "$out.wav"
  done
}

sections edit_lists long_sound
finish "e2e_cinebox_long_movies: ok"
