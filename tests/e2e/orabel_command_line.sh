#!/usr/bin/env bash
# The speech program run from the command line, headless: renders to WAV and MP3 end by themselves
# with the output written; a hidden read-aloud plays into a sink file and ends too, also on a STOP.
# A run that cannot do what it was asked says why on stderr and ends with status 1; a hidden run
# leaves the settings file alone.
set -u
orabel="$1"
timeout_bin="$(command -v timeout)"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/../../platform/testmain/test_servers.sh"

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

# Text that mixes scripts (Hebrew, Bengali, Tamil...) is laid out in the window's editor with fonts
# that lack some of their tables: nothing of that reaches stderr either.
printf 'Hello \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe0\xa7\xa7\xe0\xa7\xa8 \xe0\xaf\xa7 \xd0\xbc\xd0\xb8\xd1\x80 \xe4\xb8\x96 123.\n' >"$docs/mixed.txt"
ENGINE=espeak-ng run /hidden /wav "$docs/mixed.txt" mixed.wav
[ $? -eq 0 ] || fail "hidden WAV render of mixed scripts did not end cleanly: $(head -3 "$work/log")"
is_wav "$work/mixed.wav" || fail "mixed.wav is not a WAV file"
[ -s "$work/log" ] && fail "a clean render of mixed scripts wrote to stderr: $(head -3 "$work/log")"
rm -f "$work/mixed.wav"

run /WAV "$docs/doc.txt"
is_wav "$docs/doc.wav" || fail "default output name doc.wav missing"
rm -f "$docs/doc.wav"

run /hidden /wav "$docs/doc.txt" "$work/out.mp3"
is_wav "$work/out.mp3.wav" || fail "extension rule: out.mp3.wav missing"

if command -v lame >/dev/null; then
  run /hidden /mp3 "$docs/doc.txt"
  [ -s "$docs/doc.mp3" ] || fail "MP3 render with lame gave no doc.mp3"
  rm -f "$docs/doc.mp3"

  # One MP3 is encoded while its sound is written, not after: its encoder runs while the render's WAV
  # still grows, and the MP3 holds every sample of the WAV the same document renders to.
  for line in $(seq 1 40); do
    printf 'Line %d of a document that takes the engine a while to speak, sentence after sentence.\n' "$line"
  done >"$docs/long.txt"
  ENGINE=espeak-ng run /hidden /mp3 "$docs/long.txt" "$work/long.mp3" &
  renderer=$!
  fed_while_written() {
    [ -n "$(find "$work" -maxdepth 1 -name 'orabel_temp_long_*.wav' -size +10k)" ] &&
      pgrep -f "lame .* - $work/orabel_temp_long_" >/dev/null
  }
  wait_for 120 fed_while_written || fail "no encoder was fed while the MP3's sound was written"
  wait "$renderer" || fail "the MP3 render failed: $(cat "$work/log")"
  ENGINE=espeak-ng run /hidden /wav "$docs/long.txt" "$work/long.wav" || fail "the WAV render failed"
  lame --quiet --decode "$work/long.mp3" "$work/long-decoded.wav"
  samples() { python3 -c 'import sys, wave; print(wave.open(sys.argv[1]).getnframes())' "$1"; }
  [ -s "$work/long.mp3" ] && [ "$(samples "$work/long-decoded.wav")" = "$(samples "$work/long.wav")" ] ||
    fail "the MP3 does not hold the render's sound whole: $(ls -l "$work"/long*)"
  [ -z "$(find "$work" -maxdepth 1 -name 'orabel_temp_long_*')" ] || fail "the MP3 render left its temporary files"
  rm -f "$work"/long*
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

# A listening line that cannot listen (a word the recognizer does not know, or no audio input) says
# why and acts as a time-out: its IF TIMEOUT block runs and the read-aloud ends.
printf '#RECOGNIZE_WITH_TIMEOUT 1,yes,zzxqvw\n#IF TIMEOUT\nNobody answered.\n#END IF\n' >"$docs/listen.txt"
AUDIO_SINK_FILE="$work/listen-sink.wav" run /hidden /play "$docs/listen.txt"
[ $? -eq 0 ] || fail "a listening line that cannot listen did not end cleanly: $(cat "$work/log")"
grep -q "^orabel: Listening for keywords: " "$work/log" || fail "no reason for not listening: $(cat "$work/log")"
is_wav "$work/listen-sink.wav" || fail "the IF TIMEOUT block was not spoken"

# A hidden read-aloud goes on with the document a #OPEN line opens, and ends after it.
printf 'Second document, spoken to its end.\n' >"$docs/second.txt"
printf 'First.\n#OPEN "%s"\nNever said.\n' "$docs/second.txt" >"$docs/first.txt"
AUDIO_SINK_FILE="$work/second-sink.wav" run /hidden /play "$docs/second.txt"
AUDIO_SINK_FILE="$work/open-sink.wav" run /hidden /play "$docs/first.txt"
[ $? -eq 0 ] || fail "a hidden read-aloud with #OPEN did not end cleanly: $(cat "$work/log")"
[ "$(stat -c %s "$work/open-sink.wav" 2>/dev/null || echo 0)" -gt "$(stat -c %s "$work/second-sink.wav")" ] ||
  fail "the document opened by #OPEN was not read to its end"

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

# A hidden run on a desktop never waits for a click either: its message goes to stderr and it ends.
if command -v Xvfb >/dev/null; then
  start_server Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >/dev/null 2>&1
  for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
  rm -rf "$work/program" && mkdir -p "$work/program"
  (cd "$work" && env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$(cat "$work/display")" \
    ORABEL_PROGRAM_DIR="$work/program" SAPI_ENGINE=fake "$timeout_bin" 120 "$orabel" /hidden /wav "$docs/missing.txt" \
    "$work/out.wav" >"$work/log" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "a hidden run on a display should end with status 1, not $status: $(cat "$work/log")"
  grep -q "^orabel: .*missing.txt: no such file" "$work/log" || fail "the display run did not report: $(cat "$work/log")"
fi

# Every line written to stderr starts with the program's name.
run /hidden /ogg "$docs/doc.txt"
[ $? -eq 1 ] || fail "an unknown switch in a hidden run should end with status 1"
grep -q "^orabel: the command line is not understood" "$work/log" || fail "an unknown switch was not reported: $(cat "$work/log")"
run /hidden "$docs/doc.txt"
grep -q "^orabel: .*doc.txt: without a window there is nothing to do" "$work/log" ||
  fail "a hidden run without a switch was not reported: $(cat "$work/log")"
grep -v "^orabel: " "$work/log" && fail "a line on stderr without the program's name"

# A device or a pipe is no document: refused for what it is (known before a byte is read), never read.
mkfifo "$work/pipe.txt"
for document in /dev/zero "$work/pipe.txt"; do
  run /hidden /wav "$document" "$work/zero.wav"
  status=$?
  [ "$status" -eq 1 ] || fail "$document as the document should end with status 1, not $status"
  grep -q "^orabel: .*$document.* is a \(device\|pipe\)" "$work/log" || fail "$document was not reported: $(cat "$work/log")"
  [ -e "$work/zero.wav" ] && fail "$document made an output"
done

finish "all command-line runs passed"
