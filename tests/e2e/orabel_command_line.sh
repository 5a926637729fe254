#!/usr/bin/env bash
# The speech program run from the command line, headless: renders to WAV and MP3 end by themselves
# with the output written; a hidden read-aloud plays into a sink file and ends too, also on a STOP.
# A run that cannot do what it was asked says why on stderr and ends with status 1; a hidden run
# leaves the settings file alone.
set -u
orabel="$1"
timeout_bin="$(command -v timeout)"
. "$(dirname "$0")/checks.sh"

# A fresh program folder for each run, so each starts as a first run ($SETTINGS: "Key=Value" lines).
run() {
  rm -rf "$work/program"
  mkdir -p "$work/program"
  if [ -n "${SETTINGS:-}" ]; then printf '[Settings]\r\n%s\r\n' "$SETTINGS" >"$work/program/orabel.ini"; fi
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
[ -e "$work/program/orabel.ini" ] && fail "a hidden run wrote the settings file"
grep -q "does not support\|^orabel: " "$work/log" && fail "a clean hidden render wrote to stderr: $(cat "$work/log")"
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
grep -q "^orabel: .*missing.txt: no such file" "$work/log" || fail "a missing document was not reported: $(cat "$work/log")"

# A Linux text file is many lines: its BREAK makes two parts.
printf 'First part.\n#BREAK\nSecond part.\n' >"$docs/lf.txt"
SETTINGS="SplitMp3Size=5" run /hidden /wav "$docs/lf.txt" "$work/lf.wav"
[ $? -eq 0 ] || fail "the LF document did not render: $(cat "$work/log")"
is_wav "$work/lf/001_lf.wav" && is_wav "$work/lf/002_lf.wav" || fail "an LF document's BREAK made no second part"

# A hidden read-aloud ends at a script's STOP.
printf 'Said.\n#STOP\nNever said.\n' >"$docs/stop.txt"
AUDIO_SINK_FILE="$work/stop-sink.wav" run /hidden /play "$docs/stop.txt"
[ $? -eq 0 ] || fail "a hidden read-aloud ending in STOP did not end cleanly: $(cat "$work/log")"

# A voice line naming no voice is reported; the render goes on.
printf '#VOICE Nobody At All\nWords.\n' >"$docs/voice.txt"
run /hidden /wav "$docs/voice.txt" "$work/voice.wav"
grep -q "^orabel: #VOICE Nobody At All: " "$work/log" || fail "an unknown voice was not reported: $(cat "$work/log")"
is_wav "$work/voice.wav" || fail "the render with an unknown voice wrote nothing"

# The document is never its own output: a recording given as the document stays as it was.
printf 'RIFF\x24\0\0\0WAVEfmt not text' >"$work/rec.wav"
cp "$work/rec.wav" "$work/rec.before"
run /hidden /wav rec.wav
[ $? -eq 1 ] || fail "rendering a document over itself should end with status 1"
cmp -s "$work/rec.wav" "$work/rec.before" || fail "rec.wav was written over"
grep -q "^orabel: .*rec.wav: " "$work/log" || fail "rendering over the document was not reported: $(cat "$work/log")"

# An output folder that is missing, or that takes no file, ends the run with a message.
run /hidden /wav "$docs/doc.txt" "$work/no such folder/out.wav"
[ $? -eq 1 ] || fail "a render into a missing folder should end with status 1"
grep -q "^orabel: .*no such folder" "$work/log" || fail "a missing output folder was not reported: $(cat "$work/log")"
if [ "$(id -u)" -ne 0 ]; then  # root writes into read-only folders
  mkdir -p "$work/read-only"
  chmod a-w "$work/read-only"
  run /hidden /wav "$docs/doc.txt" "$work/read-only/out.wav"
  [ $? -eq 1 ] || fail "a render into a read-only folder should end with status 1"
  grep -q "^orabel: " "$work/log" || fail "a read-only output folder was not reported"
  chmod u+w "$work/read-only"
fi

# A device is no document: refused at once, never read.
started=$(date +%s%N)
run /hidden /wav /dev/zero "$work/zero.wav"
status=$?
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
[ "$status" -ne 0 ] || fail "/dev/zero as the document should end with a non-zero status"
[ "$elapsed_ms" -lt 1000 ] || fail "/dev/zero as the document took ${elapsed_ms} ms"
grep -q "^orabel: .*/dev/zero" "$work/log" || fail "/dev/zero was not reported: $(cat "$work/log")"

finish "all command-line runs passed"
