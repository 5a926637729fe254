#!/usr/bin/env bash
# The speech program run from the command line, headless: renders to WAV and MP3 end by themselves
# with the output written and the settings file beside the program; a hidden read-aloud plays into
# a sink file and ends too.
set -u
orabel="$1"
timeout_bin="$(command -v timeout)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A fresh program folder for each run, so each starts as a first run.
run() {
  rm -rf "$work/program"
  mkdir -p "$work/program"
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE="${ENGINE:-fake}" PATH="${RUN_PATH:-$PATH}" "$timeout_bin" 120 "$orabel" "$@" >"$work/log" 2>&1)
}

is_wav() {
  [ -f "$1" ] && [ "$(head -c 4 "$1")" = "RIFF" ] && [ "$(stat -c %s "$1")" -gt 1000 ]
}

docs="$work/my documents"
mkdir -p "$docs"
printf 'Hello from the command line.\r\nA second line.\r\n' >"$docs/doc.txt"

run /hidden /wav "$docs/doc.txt" out.wav
[ $? -eq 0 ] || fail "hidden WAV render did not end cleanly: $(cat "$work/log")"
is_wav "$work/out.wav" || fail "out.wav is not a WAV file"
grep -q '^SaveSettings=True' "$work/program/orabel.ini" 2>/dev/null || fail "settings file not written"
rm -f "$work/out.wav"

run /WAV "$docs/doc.txt"
is_wav "$docs/doc.wav" || fail "default output name doc.wav missing"
rm -f "$docs/doc.wav"

run /hidden /wav "$docs/doc.txt" "$work/out.mp3"
is_wav "$work/out.mp3.wav" || fail "extension rule: out.mp3.wav missing"

if command -v lame >/dev/null; then
  run /hidden /mp3 "$docs/doc.txt"
  [ -s "$docs/doc.mp3" ] || fail "MP3 render with lame gave no doc.mp3"
  rm -f "$docs/doc.mp3"
fi
# Without an encoder the render cannot start, and the program ends all the same.
mkdir -p "$work/empty-path"
RUN_PATH="$work/empty-path" run /hidden /mp3 "$docs/doc.txt" "$work/nolame.mp3"
[ -e "$work/nolame.mp3" ] && fail "an MP3 appeared without an encoder"

AUDIO_SINK_FILE="$work/sink.wav" run /hidden /play "$docs/doc.txt"
[ $? -eq 0 ] || fail "hidden read-aloud did not end cleanly: $(cat "$work/log")"
is_wav "$work/sink.wav" || fail "nothing was played into the sink file"

ENGINE=espeak-ng run /hidden /wav "$docs/doc.txt" "$work/espeak.wav"
is_wav "$work/espeak.wav" || fail "the real engine rendered nothing: $(cat "$work/log")"

run /hidden "$docs/missing.txt"
[ $? -eq 1 ] || fail "a hidden run with a missing document should end with status 1"

[ "$failures" -eq 0 ] && echo "all command-line runs passed"
exit "$failures"
