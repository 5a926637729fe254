#!/usr/bin/env bash
# Script lines through the real command line and the real voice: waits and SILENCE tags are silent
# where they should be, relative documents are found beside the script, lines that do nothing say
# so, #EXECUTE starts a program with its arguments as plain text (no shell) and hands a document to
# the desktop's opener, and a run that needs a window without one says so at once.
set -u
orabel="$1"
timeout_bin="$(command -v timeout)"
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/bin" "$work/docs/sub"
# A fresh program folder for each run ($SETTINGS: "Key=Value" lines, CR LF separated).
run() {
  rm -rf "$work/program"
  mkdir -p "$work/program"
  if [ -n "${SETTINGS:-}" ]; then printf '[Settings]\r\n%s\r\n' "$SETTINGS" >"$work/program/orabel.ini"; fi
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE=espeak-ng PATH="$work/bin:$PATH" "$timeout_bin" 120 "$orabel" "$@" >"$work/log" 2>&1)
}

# Seconds of audio in a WAV file.
duration() { python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / w.getframerate())' "$1"; }

# The longest run of samples at or below LEVEL (0: exact digital silence) in a WAV file, in seconds.
# Eight-bit samples are unsigned around 128, sixteen-bit ones signed around 0.
longest_quiet() {
  python3 - "$1" "$2" <<'EOF'
import array, sys, wave
w = wave.open(sys.argv[1])
level = int(sys.argv[2])
frames = w.readframes(w.getnframes())
if w.getsampwidth() == 1:
    samples = [s - 128 for s in frames]
else:
    samples = array.array("h", frames)
best = run = 0
for s in samples:
    run = run + 1 if abs(s) <= level else 0
    best = max(best, run)
print(best / w.getframerate() / w.getnchannels())
EOF
}

at_least() { python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) >= float(sys.argv[2]) else 1)' "$1" "$2"; }

# --- A rendered #WAIT is digital silence: 16 and 8 bits, and an MP3 part (peak below -90 dBFS). ---
silences() {
printf 'One.\n#WAIT 2\nTwo.\n' >"$work/docs/wait.txt"
for format in "16 bits:" "8 bits:AutoSelectAudioFormat=False"$'\r\n'"AudioFormat=16"; do
  SETTINGS="${format#*:}" run /hidden /wav "$work/docs/wait.txt" "$work/wait.wav"
  [ $? -eq 0 ] || fail "${format%%:*}: the wait did not render: $(cat "$work/log")"
  quiet=$(longest_quiet "$work/wait.wav" 0)
  at_least "$quiet" 2.3 || fail "${format%%:*}: the longest stretch of exact silence is $quiet s, not the wait's 2.4 s"
done
SETTINGS="SplitMp3Size=5" run /hidden /mp3 "$work/docs/wait.txt" "$work/waitparts.mp3"
[ $? -eq 0 ] || fail "the MP3 part with a wait did not render: $(cat "$work/log")"
lame --quiet --decode "$work/waitparts/001_waitparts.mp3" "$work/decoded.wav"
quiet=$(longest_quiet "$work/decoded.wav" 1)
at_least "$quiet" 2.0 || fail "the decoded MP3 part is quiet below -90 dBFS for only $quiet s"

# --- A SILENCE tag on a line of its own pauses as long as inside a sentence. ---
printf 'One.\nTwo.\n' >"$work/docs/plain.txt"
printf 'One.\n'"'"'<SILENCE MSEC="2000"/>'"'"'\nTwo.\n' >"$work/docs/tagged.txt"
run /hidden /wav "$work/docs/plain.txt" "$work/plain.wav"
run /hidden /wav "$work/docs/tagged.txt" "$work/tagged.wav"
longer=$(python3 -c 'import sys; print(float(sys.argv[2]) - float(sys.argv[1]))' \
  "$(duration "$work/plain.wav")" "$(duration "$work/tagged.wav")")
at_least "$longer" 1.9 || fail "a SILENCE tag on its own line added $longer s, not 2 s"
}

# --- Lines that do nothing say so on stderr; the run goes on and ends with status 0. ---
skipped_lines() {
printf 'Other text.\n' >"$work/docs/sub/other.txt"
printf 'Found.\n' >"$work/other.txt"  # in the current folder: beside the script comes first
# Runs a script document without a window: /play reads it aloud into the sink file, /wav renders it to OUTPUT.
run_script() {  # SWITCH DOCUMENT OUTPUT
  rm -f "$work/sink.wav" "$3"
  if [ "$1" = /play ]; then
    AUDIO_SINK_FILE="$work/sink.wav" run /hidden /play "$2"
  else
    run /hidden /wav "$2" "$3"
  fi
}
# file|switch|line|expected stderr ("" for none)
while IFS='|' read -r name switch content expected; do
  printf '%b' "$content" >"$work/docs/sub/$name.txt"
  run_script "$switch" "$work/docs/sub/$name.txt" "$work/$name.wav"
  status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$work/log")"
  if [ -n "$expected" ]; then
    grep -qF "orabel: $expected" "$work/log" || fail "$name: stderr does not say '$expected': $(cat "$work/log")"
  else
    [ -s "$work/log" ] && fail "$name: unexpected stderr: $(cat "$work/log")"
  fi
done <<'EOF'
open_beside|/play|#OPEN other.txt\n|
open_missing|/play|Before.\n#OPEN missing.txt\n|#OPEN missing.txt: no such file; the line was skipped
unknown_keyword|/play|#PAUSE 2\nHello.\n|#PAUSE 2: no such keyword; the line was skipped
call_nowhere_play|/play|Hello.\n#CALL NOWHERE\n|#CALL NOWHERE: no #SUB of this name follows; the line was skipped
call_nowhere_render|/wav|Hello.\n#CALL NOWHERE\n|#CALL NOWHERE: no #SUB of this name follows; the line was skipped
call_found_render|/wav|#CALL GREET\n#SUB GREET\nHello.\n#END SUB\n|
execute_missing|/play|#EXECUTE no-such-program-here now\n|#EXECUTE no-such-program-here now: no such program or document
EOF
# The opened document was read aloud: the sink holds its speech, not silence.
AUDIO_SINK_FILE="$work/sink.wav" run /hidden /play "$work/docs/sub/open_beside.txt"
at_least "$(duration "$work/sink.wav")" 0.5 || fail "#OPEN other.txt did not read the document beside the script"

# --- No script line reads a device, a pipe or a folder: it says why at once, and the run goes on. ---
# One document holds every refused line, so each line after the first shows that the run went on;
# a render holds only the PLAY lines, which also act there, where their sound would go into the file.
mkfifo "$work/docs/pipe.wav"
mkdir -p "$work/docs/folder.wav"
: >"$work/docs/special-play.txt"
: >"$work/docs/special-wav.txt"
: >"$work/special-play.expected"
: >"$work/special-wav.expected"
for keyword in '#OPEN' '#PLAY' '#PLAYOVER' '#EXECUTE'; do
  for target in /dev/zero /dev/urandom "$work/docs/pipe.wav" "$work/docs/folder.wav"; do
    case "$target" in
      /dev/*) reason="a device, not a document" ;;
      *pipe*) reason="a pipe, not a document" ;;
      *) reason="a folder, not a document" ;;
    esac
    for switch in play wav; do
      [ "$switch" = wav ] && [ "$keyword" != '#PLAY' ] && continue
      printf '%s %s\n' "$keyword" "$target" >>"$work/docs/special-$switch.txt"
      printf 'orabel: %s %s: %s; the line was skipped\n' "$keyword" "$target" "$reason" >>"$work/special-$switch.expected"
    done
  done
done
for switch in play wav; do
  printf 'After.\n' >>"$work/docs/special-$switch.txt"
  run_script "/$switch" "$work/docs/special-$switch.txt" "$work/special.wav"
  status=$?
  [ "$status" -eq 0 ] || fail "/$switch of the refused lines: exit status $status: $(cat "$work/log")"
  unsaid=$(grep -vxFf "$work/log" "$work/special-$switch.expected")
  [ -z "$unsaid" ] || fail "/$switch of the refused lines: stderr does not say: $unsaid; it says: $(cat "$work/log")"
done
}

# --- #EXECUTE: a program gets its arguments as plain text, once; a document goes to the opener. ---
execute_lines() {
cat >"$work/bin/recorder" <<'EOF'
#!/bin/sh
# Writes its arguments, one a line, into a new file of its own.
out="$RECORDS/call.$$"
for argument in "$@"; do printf '%s\n' "$argument"; done >"$out.part" && mv "$out.part" "$out"
EOF
cat >"$work/bin/xdg-open" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >"$RECORDS/opened.part" && mv "$RECORDS/opened.part" "$RECORDS/opened"
EOF
chmod +x "$work/bin/recorder" "$work/bin/xdg-open"
mkdir -p "$work/records"
export RECORDS="$work/records"
sed "s|W/|$work/|g" >"$work/docs/execute.txt" <<'EOF'
#EXECUTE recorder one;two $(touch W/made1) "a b" > W/made2 `touch W/made3` | cat 'q'
#EXECUTE notes.odt
Done.
EOF
printf 'not a program\n' >"$work/docs/notes.odt"
AUDIO_SINK_FILE="$work/sink.wav" run /hidden /play "$work/docs/execute.txt"
[ $? -eq 0 ] || fail "the #EXECUTE document did not run: $(cat "$work/log")"
calls() { compgen -G "$work/records/call.*[0-9]" >/dev/null; }
wait_for 60 calls || fail "#EXECUTE did not start the program"
wait_for 60 test -f "$work/records/opened" || fail "#EXECUTE of a document did not reach xdg-open"
expected="$(printf '%s\n' 'one;two' '$(touch' "$work/made1)" 'a b' '>' "$work/made2" '`touch' "$work/made3\`" '|' cat "'q'")"
[ "$(ls "$work/records" | grep -c '^call\.[0-9]*$')" -eq 1 ] || fail "the program was started more than once: $(ls "$work/records")"
[ "$(cat "$work"/records/call.*[0-9])" = "$expected" ] || fail "the program's arguments: $(cat "$work"/records/call.*[0-9])"
for made in made1 made2 made3; do [ -e "$work/$made" ] && fail "shell syntax was run: $made was created"; done
[ "$(cat "$work/records/opened")" = "$work/docs/notes.odt" ] || fail "xdg-open got: $(cat "$work/records/opened")"
}

# --- A UTF-8 byte-order mark is no text: a script's first line runs, and the audio is the same as
# without the mark, for a script and for plain text. ---
byte_order_mark() {
printf '#VOICE Italian Male\nBuongiorno a tutti.\n' >"$work/docs/voice.txt"
printf 'Buongiorno a tutti.\n' >"$work/docs/english.txt"
printf 'Hello there.\n' >"$work/docs/plain-text.txt"
for name in voice plain-text; do
  { printf '\xEF\xBB\xBF'; cat "$work/docs/$name.txt"; } >"$work/docs/$name-marked.txt"
done
for name in voice voice-marked english plain-text plain-text-marked; do
  run /hidden /wav "$work/docs/$name.txt" "$work/$name.wav"
  [ $? -eq 0 ] || fail "$name.txt did not render: $(cat "$work/log")"
  [ -s "$work/log" ] && fail "$name.txt: the render said: $(cat "$work/log")"
done
cmp -s "$work/voice.wav" "$work/english.wav" && fail "the #VOICE line did not change the voice"
cmp -s "$work/voice.wav" "$work/voice-marked.wav" || fail "the mark changed the script's audio (its #VOICE line did not run)"
cmp -s "$work/plain-text.wav" "$work/plain-text-marked.wav" || fail "the mark reached the engine in a plain document"
}

# --- Without a display and without /hidden, only a render runs; the rest says why at once. ---
without_display() {
printf 'Hello.\n' >"$work/docs/hello.txt"
while IFS='|' read -r arguments expected_status; do
  # shellcheck disable=SC2086
  run $arguments
  status=$?
  [ "$status" -eq "$expected_status" ] || fail "'$arguments' without a display: status $status, not $expected_status"
  if [ "$expected_status" -eq 1 ]; then
    grep -q "^orabel: there is no display.*/hidden" "$work/log" || fail "'$arguments': no reason given: $(cat "$work/log")"
  fi
done <<EOF
|1
$work/docs/hello.txt|1
/play $work/docs/hello.txt|1
/wav $work/docs/hello.txt $work/hello.wav|0
EOF
}

sections silences skipped_lines execute_lines byte_order_mark without_display
finish "all script line checks passed"
