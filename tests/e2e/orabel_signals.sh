#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP during a command-line render (WAV, MP3, MP3 in parts) end it as its
# Abort button does: the program ends with status 2 and one line on stderr naming what it kept,
# which is there; no temporary file is left behind. Two SIGTERMs at once (as `timeout` sends them:
# to the program, then to its group) end it the same way, and so do a Ctrl+C and a hang-up of the
# terminal, which signal the whole process group: the engine's worker and the encoders are not hit,
# so no line is named as one the engine failed on. A render killed outright leaves no encoder
# running, its temporary files say which part they hold, and the next run replaces them; the next
# render of a single file removes what a killed one left beside it, but never the files of a render
# still running. SIGTERM while the engine's worker hangs on a line (stopped) ends the render the same
# way at once, not at the worker's bound for silence. A full disk during a split render leaves no
# empty part folder, and a retry works; the file size limit (ulimit -f) is such a full disk.
set -u
orabel="$1"
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/program"
# Long enough that the render is still going when the signal comes: it would take minutes.
for i in $(seq 1 3000); do printf 'Line %d of a long book that takes a while to render.\r\n' "$i"; done >"$work/book.txt"
# Eight short parts, for the runs that follow another into the same part folder.
for part in $(seq 1 8); do
  [ "$part" -gt 1 ] && printf '#BREAK\n'
  printf 'Part %d.\n' "$part"
done >"$work/short.txt"

# start [SETTINGS] ARGUMENTS...: starts a hidden run in the background ($pid), the leader of a
# process group of its own as a terminal's job is; SETTINGS as "Key=Value". Its stderr goes to
# $log, else to $work/log.
start() {
  local settings="$1"
  shift
  rm -f "$work/program/orabel.ini"
  [ -n "$settings" ] && printf '[Settings]\r\n%s\r\n' "$settings" >"$work/program/orabel.ini"
  (cd "$work" && exec setsid env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE=espeak-ng "$orabel" /hidden "$@" >"${log:-$work/log}" 2>&1) &
  pid=$!
}

# The render has written sound beyond a temporary WAV's header, in the output's folder or the parts'.
writing_sound() {
  local temp
  for temp in "$work"/orabel_temp_*.wav "$work"/book/orabel_temp_*.wav; do
    [ -f "$temp" ] && [ "$(stat -c %s "$temp")" -gt 44 ] && return 0
  done
  return 1
}

ended() { ! kill -0 "$pid" 2>/dev/null; }

# kind|switch|output|settings|what the line says it kept
signalled_renders() {
while IFS='|' read -r kind switch output settings kept_pattern; do
  # "group" sends to the whole process group, as a terminal's Ctrl+C and hang-up do.
  for signals in TERM INT "TERM TERM" HUP "group INT" "group HUP"; do
    what="$kind, SIG$signals"
    rm -rf "$work"/book.wav "$work"/book.mp3 "$work"/book "$work/log"
    start "$settings" "$switch" "$work/book.txt" "$work/$output"
    wait_for 60 writing_sound || fail "$what: the render wrote no sound: $(cat "$work/log")"
    # Back to back, as `timeout` sends them: the second comes while the first is being handled.
    target=$pid
    for signal in $signals; do
      if [ "$signal" = group ]; then
        # Never this script's own group.
        if [ "$(ps -o pgid= -p "$pid" | tr -d ' ')" = "$pid" ]; then
          target=-$pid
        else
          fail "$what: the program leads no process group of its own"
        fi
        continue
      fi
      kill -s "$signal" -- "$target"
    done
    if ! wait_for 60 ended; then
      fail "$what: the program did not end"
      kill -KILL "$pid"
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq 2 ] || fail "$what: exit status $status, not 2: $(cat "$work/log")"
    [ "$(grep -c . "$work/log")" -eq 1 ] || fail "$what: not one line on stderr: $(cat "$work/log")"
    line=$(grep -E "^orabel: .*: the render was aborted; $kept_pattern" "$work/log") ||
      fail "$what: the line does not say what was kept: $(cat "$work/log")"
    kept="${line##* kept in }"
    [ -e "$kept" ] || fail "$what: what the line names is not there: $line"
    case "$kind" in
      parts) [ "$(ls "$kept" | grep -c '^[0-9][0-9][0-9]_book\.\(mp3\|wav\)$')" -ge 1 ] || fail "$what: no part in $kept" ;;
      *) [ "$(head -c 4 "$kept")" = "RIFF" ] || fail "$what: $kept is no WAV" ;;
    esac
    leftovers=$(find "$work" -name 'orabel_temp_*')
    [ -z "$leftovers" ] || fail "$what: temporary files were left: $leftovers"
  done
done <<EOF
wav|/wav|book.wav||the audio rendered so far \([0-9.]+ s\) is kept in $work/book.wav\$
mp3|/mp3|book.mp3||the audio rendered so far \([0-9.]+ s\) is kept in $work/book.wav\$
parts|/mp3|book.mp3|SplitMp3Size=5|[0-9]+ finished parts are kept in $work/book\$
EOF
}

# term_while_stopped WHAT CHILD OUTPUT KEPT BOUND: once the render started in the background writes sound,
# stops its child program CHILD (the engine's worker, the encoder) and, when the render waits for it,
# sends SIGTERM. The render must end as its Abort does, long before the child's BOUND (the outer limit
# is below it): status 2, the abort's one line naming KEPT as what it kept of OUTPUT, KEPT a WAV, no
# temporary file, and the child gone.
term_while_stopped() {
  local what=$1 name=$2 output=$3 kept=$4 bound=$5 child status
  wait_for 60 writing_sound || fail "$what: the render wrote no sound: $(cat "$work/log")"
  child=$(pgrep -P "$pid" -x "$name" | head -1)
  if [ -z "$child" ] || ! kill -STOP "$child"; then
    fail "$what: no $name of the render was there to stop"
    kill -KILL "$pid"
    wait "$pid"
    return
  fi
  # The render waits for the stopped child once its temporary WAV stops growing.
  local last_size=-1
  stalled() {
    local size
    size=$(stat -c %s "$work"/orabel_temp_*.wav 2>/dev/null | head -1)
    [ "$size" = "$last_size" ] && return 0
    last_size=$size
    sleep 0.5
    return 1
  }
  wait_for 60 stalled || fail "$what: the render did not wait for the stopped $name"
  kill -TERM "$pid"
  wait_for 20 ended || fail "$what: the program did not end before the $bound"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  [ "$status" -eq 2 ] || fail "$what: exit status $status, not 2: $(cat "$work/log")"
  local escaped
  escaped=$(printf '%s' "$kept" | sed 's/[][().*^$+?{}|\\]/\\&/g')
  local pattern="^orabel: $work/$output: the render was aborted; the audio rendered so far \([0-9.]+ s\) is kept in $work/$escaped\$"
  [ "$(grep -c . "$work/log")" -eq 1 ] && grep -Eq "$pattern" "$work/log" ||
    fail "$what: not the abort's one line: $(cat "$work/log")"
  [ "$(head -c 4 "$work/$kept")" = "RIFF" ] || fail "$what: the audio rendered so far is no WAV"
  leftovers=$(find "$work" -name 'orabel_temp_*')
  [ -z "$leftovers" ] || fail "$what: temporary files were left: $leftovers"
  if ! wait_for 30 eval '! kill -0 "$child" 2>/dev/null'; then
    kill -KILL "$child"
    fail "$what: the stopped $name was left behind"
  fi
}

# --- SIGTERM while the engine's worker hangs on a line (stopped): the line is given up at once and the
# render ends as its Abort does, the old output as it was, long before the worker's 30 s bound for
# silence (the outer limit is below it). ---
hung_worker() {
printf 'An old render.\n' >"$work/book.wav"
cp "$work/book.wav" "$work/book.before"
rm -f "$work/book (2).wav"
start "" /wav "$work/book.txt" "$work/book.wav"
term_while_stopped "a hung worker" engine_worker book.wav "book (2).wav" "worker's bound for silence"
cmp -s "$work/book.wav" "$work/book.before" || fail "a hung worker: the old output was changed"
rm -f "$work/book.wav" "$work/book (2).wav" "$work/book.before"
}

# --- kill -9 during a render to one file: the next render of that output removes what it left. ---
killed_render() {
temporaries() { find "$work" -maxdepth 1 -name 'orabel_temp_*'; }
printf 'A short book.\r\n' >"$work/short-book.txt"
for switch in /wav /mp3; do
  rm -f "$work"/book.wav "$work"/book.mp3
  start "" "$switch" "$work/book.txt" "$work/book.${switch#/}"
  wait_for 60 writing_sound || fail "kill -9 of $switch: the render wrote no sound: $(cat "$work/log")"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  [ -n "$(temporaries)" ] || fail "kill -9 of $switch left no temporary file to clean up"
  # Any render of an output of that name (the other format too) takes them away.
  start "" /wav "$work/short-book.txt" "$work/book.wav"
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "the render after kill -9 of $switch failed ($status): $(cat "$work/log")"
  left=$(temporaries)
  [ -z "$left" ] || fail "the render after kill -9 of $switch left: $left"
done
# A render still running holds its files: a second render of the same output leaves them alone.
rm -f "$work"/book.wav
start "" /wav "$work/book.txt" "$work/book.wav"
first=$pid
wait_for 60 writing_sound || fail "the first of two renders wrote no sound: $(cat "$work/log")"
held=$(temporaries)
start "" /wav "$work/short-book.txt" "$work/book.wav"
wait "$pid" || fail "the second of two renders failed: $(cat "$work/log")"
[ -n "$held" ] && [ "$(temporaries)" = "$held" ] || fail "the second render took the first one's file: $held"
kill -TERM "$first"
wait "$first"
[ -z "$(temporaries)" ] || fail "the first render, aborted, left: $(temporaries)"
}

# --- kill -9 during an MP3 render in parts. ---
killed_split_render() {
# Eight parts of two minutes of speech each: an encoder is at work on one part while the next renders.
for part in $(seq 1 8); do
  [ "$part" -gt 1 ] && printf '#BREAK\n'
  for i in $(seq 1 25); do printf 'Part %d, sentence %d, long enough to keep the encoder busy.\n' "$part" "$i"; done
done >"$work/parts.txt"
start "SplitMp3Size=5" /mp3 "$work/parts.txt" "$work/k.mp3"
encoding() { pgrep -f "lame.*$work/k/" >/dev/null; }
wait_for 120 encoding || fail "kill -9: no encoder ever ran: $(cat "$work/log")"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
orphans() { pgrep -f "lame.*$work/k/" >/dev/null; }
wait_for 30 eval '! orphans' || fail "kill -9 left encoders running: $(pgrep -af "lame.*$work/k/")"
for left in "$work"/k/*; do
  name=$(basename "$left")
  echo "$name" | grep -Eq '^([0-9]{3}_k\.mp3|orabel_temp_([0-9]{3}_)?k_[A-Za-z0-9]{6}\.(wav|mp3))$' ||
    fail "kill -9 left a file whose name does not say what it holds: $name"
done
# The next run into the same output takes over the folder: parts and temporaries are replaced. Its
# parts are short, as the folder's takeover does not depend on their length.
start "SplitMp3Size=5" /mp3 "$work/short.txt" "$work/k.mp3"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the run after kill -9 was refused or failed ($status): $(cat "$work/log")"
[ "$(ls "$work/k" | grep -c '^[0-9][0-9][0-9]_k\.mp3$')" -eq 8 ] || fail "after the re-run: $(ls "$work/k")"
[ "$(ls "$work/k" | wc -l)" -eq 8 ] || fail "the re-run left other files: $(ls "$work/k")"
# A folder that holds anything else is the user's: it is not written into.
touch "$work/k/notes.txt"
start "SplitMp3Size=5" /mp3 "$work/short.txt" "$work/k.mp3"
wait "$pid"
[ $? -eq 1 ] || fail "a part folder holding another file was written into"
}

# --- Two split renders of the same output at once: the second leaves the folder of the first, which
# is still running, alone; the first's own line then names what it really kept. ---
split_render_in_use() {
# not_whole FILE...: names each FILE that is not a whole part: a WAV whose header gives its true
# length and some sound, or an MP3 with its tag. One Python run reads every WAV.
not_whole() {
  local file wavs=()
  for file in "$@"; do
    case "$file" in
      *.wav) wavs+=("$file") ;;
      *) [ "$(head -c 3 "$file")" = ID3 ] && [ "$(stat -c %s "$file")" -gt 1000 ] || echo "$file" ;;
    esac
  done
  [ ${#wavs[@]} -eq 0 ] || python3 - "${wavs[@]}" <<'PY'
import os, struct, sys, wave
for path in sys.argv[1:]:
    try:
        with open(path, "rb") as f:
            riff = struct.unpack("<4sI", f.read(8))
        whole = riff == (b"RIFF", os.path.getsize(path) - 8) and wave.open(path).getnframes() > 0
    except (OSError, EOFError, struct.error, wave.Error):
        whole = False
    if not whole:
        print(path)
PY
}
for part in $(seq 1 2000); do printf 'Part %d, one line.\n#BREAK\n' "$part"; done >"$work/many.txt"
for format in mp3 wav; do
  rm -rf "$work/c" "$work/first.log"
  log="$work/first.log" start "SplitMp3Size=5" "/$format" "$work/many.txt" "$work/c.$format"
  first=$pid
  # Past its first part, so that it has files beyond the one it began with.
  wait_for 120 test -e "$work/c/003_c.$format" || fail "$format: the first render made no parts: $(cat "$work/first.log")"
  start "SplitMp3Size=5" "/$format" "$work/short.txt" "$work/c.$format"
  wait "$pid"
  status=$?
  [ "$status" -eq 1 ] || fail "$format: the second render into a folder in use ran ($status): $(cat "$work/log")"
  grep -qx "orabel: $work/c: the folder for the parts is in use by another render" "$work/log" ||
    fail "$format: the second render does not say why it did not start: $(cat "$work/log")"
  kill -0 "$first" 2>/dev/null || fail "$format: the first render ended early: $(cat "$work/first.log")"
  kill -TERM "$first"
  wait "$first"
  status=$?
  [ "$status" -eq 2 ] || fail "$format: the first render, aborted, ended with $status: $(cat "$work/first.log")"
  line=$(grep -Ex "orabel: $work/c: the render was aborted; [0-9]+ finished parts are kept in $work/c" \
    "$work/first.log") && [ "$(grep -c . "$work/first.log")" -eq 1 ] ||
    fail "$format: the first render's line is not what it kept: $(cat "$work/first.log")"
  kept=$(echo "$line" | sed -E 's/.*; ([0-9]+) finished.*/\1/')
  # An aborted MP3 render keeps the parts its encoders had not finished as WAV.
  parts=$(ls "$work/c" | grep -Ec "^[0-9]{3,}_c\.(mp3|wav)\$")
  [ "$parts" = "$kept" ] && [ "$(ls "$work/c" | wc -l)" -eq "$parts" ] ||
    fail "$format: the line says $kept parts, the folder holds: $(ls "$work/c" | head -20)"
  # Every part is the first render's whole: none is empty or cut short by the second.
  broken=$(not_whole "$work"/c/*_c.*) && [ -z "$broken" ] || fail "$format: not whole parts: $broken"
  # Once the first has ended, the folder is free again.
  start "SplitMp3Size=5" "/$format" "$work/short.txt" "$work/c.$format"
  wait "$pid" || fail "$format: the render after the first ended failed: $(cat "$work/log")"
  [ "$(ls "$work/c" | grep -c "^[0-9][0-9][0-9]_c\.$format\$")" -eq 8 ] || fail "$format: after the re-run: $(ls "$work/c" | head)"
done
}

# --- A full disk (the file size limit) during a split render. ---
full_disk() {
printf 'A first part of some length, said slowly enough to fill a few hundred kilobytes.\n#BREAK\nThe second part.\n' >"$work/full.txt"
limited() {
  (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE=espeak-ng bash -c 'ulimit -f "$1" && trap "" XFSZ && shift && exec "$@"' limit "$1" \
    "$orabel" /hidden /wav "$work/full.txt" "$work/full.wav" >"$work/log" 2>&1)
}
printf '[Settings]\r\nSplitMp3Size=5\r\n' >"$work/program/orabel.ini"
limited 50
status=$?
[ "$status" -eq 2 ] || fail "a full disk: exit status $status, not 2: $(cat "$work/log")"
grep -q "^orabel: $work/full: the audio could not be written whole.*the empty folder of the parts was removed" \
  "$work/log" || fail "a full disk: the line does not say what happened: $(cat "$work/log")"
[ -e "$work/full" ] && fail "a full disk left the part folder: $(ls -la "$work/full")"
limited unlimited
[ $? -eq 0 ] || fail "the retry after a full disk failed: $(cat "$work/log")"
[ -f "$work/full/001_full.wav" ] && [ -f "$work/full/002_full.wav" ] || fail "the retry made no parts: $(ls "$work")"

# --- The file size limit alone (ulimit -f, without ignoring SIGXFSZ) acts as a full disk: one line,
# status 2, the old output as it was and no temporary file left. ---
printf 'An old render.\n' >"$work/old.wav"
cp "$work/old.wav" "$work/old.before"
rm -f "$work/program/orabel.ini"
(cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
  SAPI_ENGINE=espeak-ng bash -c 'ulimit -f 100 && exec "$@"' limit "$orabel" /hidden /wav "$work/book.txt" \
  "$work/old.wav" >"$work/log" 2>&1)
status=$?
[ "$status" -eq 2 ] || fail "the file size limit: exit status $status, not 2: $(cat "$work/log")"
[ "$(wc -l <"$work/log")" -eq 1 ] && grep -q "^orabel: $work/old.wav: the audio could not be written whole" "$work/log" ||
  fail "the file size limit: not one line saying so: $(cat "$work/log")"
cmp -s "$work/old.wav" "$work/old.before" || fail "the file size limit: the old output was changed"
compgen -G "$work/orabel_temp_*" >/dev/null && fail "the file size limit left a temporary file: $(ls "$work")"
}

# --- SIGTERM while the MP3 encoder is stopped and the render waits for it to take its input: the render
# ends as its Abort does within seconds, long before the encoder's bound (the outer limit is below
# it): the encoder killed, the audio kept as WAV, no temporary file left. ---
stopped_encoder() {
rm -f "$work/book.mp3" "$work/book.wav"
start "" /mp3 "$work/book.txt" "$work/book.mp3"
term_while_stopped "a stopped encoder" lame book.mp3 book.wav "encoder's bound"
rm -f "$work/book.wav" "$work/book.mp3"
}

# --- SIGTERM, SIGINT or SIGHUP while the program takes in a large document: it ends promptly, by the
# signal, rather than once the document is in (which takes minutes). ---
large_document() {
python3 - "$work/large.txt" <<'PY'
import sys
line = b"A line of a very large document, one of millions, with nothing special in it.\r\n"
with open(sys.argv[1], "wb") as f:
    for _ in range(40):
        f.write(line * 50000)
        f.write(b"\r\n")
PY
size=$(stat -c %s "$work/large.txt")
# The program holds the document read in once its memory is larger than the file.
loading() { [ "$(awk '/^VmRSS:/ { print $2 * 1024 }' "/proc/$pid/status" 2>/dev/null || echo 0)" -gt "$size" ]; }
for signal in TERM INT HUP; do
  start "" /wav "$work/large.txt" "$work/large.wav"
  wait_for 120 loading || fail "a large document, SIG$signal: the program did not read it: $(cat "$work/log")"
  kill -s "$signal" "$pid"
  wait_for 20 ended || fail "a large document, SIG$signal: the program did not end while it took the document in"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "a large document, SIG$signal: exit status $status"
  [ -e "$work/large.wav" ] && fail "a large document, SIG$signal: a WAV was written"
  leftovers=$(find "$work" -name 'orabel_temp_*')
  [ -z "$leftovers" ] || fail "a large document, SIG$signal: temporary files were left: $leftovers"
done
rm -f "$work/large.txt"
}

sections signalled_renders hung_worker stopped_encoder large_document killed_render killed_split_render split_render_in_use full_disk
finish "all signal checks passed"
