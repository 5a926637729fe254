#!/usr/bin/env bash
# SIGTERM and SIGINT during a command-line render end it as its Abort button does: the program ends
# with status 2, what was rendered so far is kept as a WAV, and no temporary WAV is left behind.
set -u
orabel="$1"
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/program"
# Long enough that the render is still going when the signal comes.
for i in $(seq 1 3000); do printf 'Line %d of a long book that takes a while to render.\r\n' "$i"; done >"$work/book.txt"

for signal in TERM INT; do
  rm -f "$work"/*.wav "$work/log"
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE=espeak-ng "$orabel" /hidden /wav "$work/book.txt" "$work/book.wav" >"$work/log" 2>&1) &
  pid=$!
  # Wait for the render to begin writing, then signal it.
  for _ in $(seq 1 100); do
    compgen -G "$work/orabel_temp_*.wav" >/dev/null && break
    sleep 0.1
  done
  sleep 0.5
  kill -s "$signal" "$pid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "SIG$signal: the program did not end"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$status" -eq 2 ] || fail "SIG$signal during a render: exit status $status, not 2: $(cat "$work/log")"
  compgen -G "$work/orabel_temp_*.wav" >/dev/null && fail "SIG$signal left a temporary WAV: $(ls "$work")"
  [ "$(head -c 4 "$work/book.wav" 2>/dev/null)" = "RIFF" ] || fail "SIG$signal: the audio so far was not kept as book.wav"
done

finish "all signal checks passed"
