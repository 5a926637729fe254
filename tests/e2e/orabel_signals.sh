#!/usr/bin/env bash
# SIGTERM and SIGINT during a command-line render end it as its Abort button does: the program ends
# with status 2, what was rendered so far is kept as a WAV, and no temporary WAV is left behind.
# Two SIGTERMs at once (as `timeout` sends them: to the program, then to its group) end it the same way.
set -u
orabel="$1"
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/program"
# Long enough that the render is still going when the signal comes: it would take minutes.
for i in $(seq 1 3000); do printf 'Line %d of a long book that takes a while to render.\r\n' "$i"; done >"$work/book.txt"

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds; false when SECONDS pass first.
wait_for() {
  local limit=$(($1 * 10))
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The render has written sound beyond the temporary WAV's header.
writing_sound() {
  local temp
  for temp in "$work"/orabel_temp_*.wav; do
    [ -f "$temp" ] && [ "$(stat -c %s "$temp")" -gt 44 ] && return 0
  done
  return 1
}

ended() { ! kill -0 "$pid" 2>/dev/null; }

for signals in TERM INT "TERM TERM"; do
  rm -f "$work"/*.wav "$work/log"
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE=espeak-ng "$orabel" /hidden /wav "$work/book.txt" "$work/book.wav" >"$work/log" 2>&1) &
  pid=$!
  wait_for 60 writing_sound || fail "SIG$signals: the render wrote no sound: $(cat "$work/log")"
  # Back to back, as `timeout` sends them: the second comes while the first is being handled.
  for signal in $signals; do kill -s "$signal" "$pid"; done
  if ! wait_for 60 ended; then
    fail "SIG$signals: the program did not end"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
  [ "$status" -eq 2 ] || fail "SIG$signals during a render: exit status $status, not 2: $(cat "$work/log")"
  compgen -G "$work/orabel_temp_*.wav" >/dev/null && fail "SIG$signals left a temporary WAV: $(ls "$work")"
  [ "$(head -c 4 "$work/book.wav" 2>/dev/null)" = "RIFF" ] || fail "SIG$signals: the audio so far was not kept as book.wav"
done

finish "all signal checks passed"
