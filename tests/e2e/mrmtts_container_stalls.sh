#!/usr/bin/env bash
# The speech control with espeak-ng when something stalls: a control paused in the middle of a WAV
# job holds up no other control (same voice or another), and its WAV comes out as it would unpaused;
# a control's Stop ends its job while another control's long job holds the voice's worker, while
# the worker is stopped (SIGSTOP), well before the 30 s bound for a silent worker, and while it
# trickles its line's sound and takes no stop (then the next job gets a new worker); a container
# started with its standard streams closed writes its transcript nowhere near the job's WAV.
# The outer time limits only keep a hang from stalling the suite.
#
#   mrmtts_container_stalls.sh COM_CONTAINER LIBMRMTTSLIB FAKE_ENGINE_WORKER
set -u
container=$1
library=$2
fake_worker=$3
. "$(dirname "$0")/checks.sh"
control_env
"$container" register "$library" >/dev/null 2>&1 || fail "register failed"

# Several seconds of the engine's work into a file, and a line that keeps it busy several times that.
text=$(for _ in $(seq 1 1200); do printf 'This line keeps the speech engine busy for a while. '; done)
long=$(for _ in $(seq 1 2400); do printf 'This long line keeps the speech engine busy for a good while. '; done)
other_voice="eSpeak NG English (America), female"

# run NAME SCRIPT: the container's transcript in $work/NAME.out, its status in $status.
run() {
  printf '%s\n' "$2" >"$work/$1.script"
  timeout 300 "$container" run MrmTTSLib.MrmTTSX "$work/$1.script" >"$work/$1.out" 2>"$work/$1.err"
  status=$?
}
# to_wave CONTROL FILE TEXT [VOICE]: script lines that queue CONTROL's job of TEXT into FILE.
to_wave() {
  printf '%s\n' "use $1" "put Output otWaveFile" "put WaveFile \"$2\"" "put Text \"$3\"" "put ASynchronous true"
  if [ -n "${4:-}" ]; then printf '%s\n' "put Voice \"$4\""; fi
  echo "call SpeakPlus &0"
}
# ends_ok NAME CONTROL: CONTROL's WaitUntilDone calls in NAME's transcript all answered 0.
ends_ok() {
  local prefix="$2: "
  [ "$2" = main ] && prefix=""
  ! grep "^${prefix}call WaitUntilDone" "$work/$1.out" | grep -qv ') = 0'
}

# use_stand_in: the speech library is loaded from a folder where the stand-in worker is its
# engine_worker, until use_real_worker.
use_stand_in() {
  mkdir -p "$work/stand-in"
  cp "$(dirname "$library")/libplatform_sapi.so" "$work/stand-in/"
  cp "$fake_worker" "$work/stand-in/engine_worker"
  outer_library_path=${LD_LIBRARY_PATH-}
  export LD_LIBRARY_PATH=$work/stand-in${outer_library_path:+:$outer_library_path}
}
use_real_worker() {
  if [ -n "$outer_library_path" ]; then LD_LIBRARY_PATH=$outer_library_path; else unset LD_LIBRARY_PATH; fi
}

# What the first control's job sounds like alone, with either voice of the second control: made
# once, by the first section that needs it.
reference_run() {
[ -e "$work/reference.out" ] && return
run reference "$(to_wave main "$work/reference.wav" "$text")"$'\n'"wait OnInputStreamEnd 120000"
[ "$status" = 0 ] || fail "the reference run: status $status: $(tail -3 "$work/reference.out")"
}

# A is paused at its job's start; B speaks a sentence (with A's voice, then another) and stops a
# long job of its own; then A resumes and its job ends whole. (Before, B's line waited for A's
# resume, and B's Stop never returned.)
paused() {
reference_run
for voice in "" "$other_voice"; do
  name=paused${voice:+-other}
  run "$name" "$(
    to_wave A "$work/$name-a.wav" "$text"
    printf '%s\n' "wait OnInputStreamStart 60000" "call Pause"
    to_wave B "$work/$name-b.wav" "Bee is spoken while A is paused." "$voice"
    printf '%s\n' "wait OnInputStreamEnd 60000" "call WaitUntilDone 60000"
    to_wave B "$work/$name-b2.wav" "$long" "$voice"
    printf '%s\n' "wait OnInputStreamStart 60000" "call Stop" "wait OnInputStreamEnd 60000"
    printf '%s\n' "use A" "call Resume" "wait OnInputStreamEnd 120000" "call WaitUntilDone 60000"
  )"
  [ "$status" = 0 ] || fail "$name: status $status: $(grep -v Boundary "$work/$name.out" | tail -4)"
  ends_ok "$name" A && ends_ok "$name" B || fail "$name: a job failed: $(grep WaitUntilDone "$work/$name.out")"
  longer_than "$work/$name-b.wav" 1 || fail "$name: B's WAV is missing or short"
  [ -e "$work/$name-b2.wav" ] && fail "$name: B's stopped job left a WAV"
  # With another voice A's worker speaks A's job alone, as in the reference run; with A's voice B's
  # line may come first, and the engine's sound depends a little on what it spoke before.
  if [ -n "$voice" ]; then
    cmp -s "$work/reference.wav" "$work/$name-a.wav" || fail "$name: A's WAV is not as spoken unpaused"
  else
    longer_than "$work/$name-a.wav" "$(soxi -D "$work/reference.wav" | awk '{ print $1 * 0.95 }')" ||
      fail "$name: A's WAV is missing or short"
  fi
done
}

# B's Stop while A's long job (same voice) holds the worker: B's stopped job ends while A's job
# still speaks (before, B's Stop returned only once A's line was spoken).
holding() {
run holding "$(
  to_wave A "$work/holding-a.wav" "$long"
  echo "wait OnInputStreamStart 60000"
  to_wave B "$work/holding-b.wav" "Bee waits for the worker."
  printf '%s\n' "call Stop" "wait OnInputStreamEnd 60000" "use A" "call WaitUntilDone 1" "call Stop" \
    "wait OnInputStreamEnd 60000"
)"
[ "$status" = 0 ] || fail "holding: status $status: $(grep -v Boundary "$work/holding.out" | tail -4)"
grep -E "^A: call WaitUntilDone\(1\)" "$work/holding.out" | grep -qv ') = 0' ||
  fail "holding: B's stop waited for A's job: $(grep -E 'WaitUntilDone|OnInputStreamEnd' "$work/holding.out")"
}

# A worker stopped (SIGSTOP) while it speaks the job: Stop ends the job, and the next job gets a new
# worker. The stand-in worker stops itself right after the job's first word, so the Stop always finds
# it stopped in the middle of its request (a kill -STOP from here could come after the Stop). The run
# must end before the 30 s a silent worker is given (Stop waited for that before); it takes a second.
stopped() {
use_stand_in
printf '%s\n' "$(
  to_wave main "$work/stopped-1.wav" "halt after the first word"
  printf '%s\n' "wait OnWordBoundary 60000" "call Stop" "wait OnInputStreamEnd 20000"
  to_wave main "$work/stopped-2.wav" "The next job is spoken by a new worker."
  printf '%s\n' "wait OnInputStreamEnd 60000" "call WaitUntilDone 60000"
)" >"$work/stopped.script"
timeout 25 "$container" run MrmTTSLib.MrmTTSX "$work/stopped.script" >"$work/stopped.out" 2>"$work/stopped.err"
status=$?
use_real_worker
[ "$status" = 0 ] && ends_ok stopped main || fail "stopped: status $status: $(grep -v Boundary "$work/stopped.out" | tail -5)"
grep -q '^call Stop' "$work/stopped.out" || fail "stopped: the job was not stopped"
[ -e "$work/stopped-1.wav" ] && fail "stopped: the stopped job left a WAV"
[ "$(soxi -s "$work/stopped-2.wav" 2>/dev/null || echo 0)" -gt 0 ] || fail "stopped: the next job wrote no WAV"
local worker
for worker in $(pgrep -x engine_worker); do
  [ "$(readlink "/proc/$worker/exe")" = "$work/stand-in/engine_worker" ] || continue
  kill -KILL "$worker"
  fail "stopped: the stopped worker was left behind"
done
}

# A worker that trickles (a piece of its line's sound every fifth of a second, or its frames a byte
# at a time) and never takes a stop: Stop ends the job all the same (before, it never returned), the
# stopped job leaves no WAV, and the next job is spoken by a new worker. The stand-in worker speaks
# for espeak-ng here: the speech library is loaded from a folder where it is the library's
# engine_worker; its first word says how it answers, any other text is spoken whole at once.
trickling() {
use_stand_in
for trickling in "trickle on and on" "bytes one at a time"; do
  name=trickling-${trickling%% *}
  run "$name" "$(
    to_wave main "$work/$name-1.wav" "$trickling"
    printf '%s\n' "wait OnInputStreamStart 60000" "pump 500" "call Stop" "wait OnInputStreamEnd 60000"
    to_wave main "$work/$name-2.wav" "The next job is spoken by a new worker."
    printf '%s\n' "wait OnInputStreamEnd 60000" "call WaitUntilDone 60000"
  )"
  [ "$status" = 0 ] && ends_ok "$name" main || fail "$name: status $status: $(tail -5 "$work/$name.out")"
  [ "$(grep -c '^event OnInputStreamEnd ' "$work/$name.out")" = 2 ] || fail "$name: a job had no end event"
  [ -e "$work/$name-1.wav" ] && fail "$name: the stopped job left a WAV"
  [ "$(soxi -s "$work/$name-2.wav" 2>/dev/null || echo 0)" -gt 0 ] || fail "$name: the next job wrote no WAV"
done
use_real_worker
}

# A relative WaveFile (the control wants a folder in it: ./), and the host changes its working
# folder while the job speaks: the WAV is written whole where the name pointed when the job was
# queued (before, the job failed at its end with the full-disk code and left its temporary file),
# and nothing goes to the new folder.
changed_folder() {
mkdir -p "$work/jobs" "$work/elsewhere"
here=$PWD
cd "$work/jobs" || fail "changed folder: cannot enter the job's folder"
run changed "$(to_wave main ./relative.wav "$text")"$'\n'"cd $work/elsewhere"$'\n'"wait OnInputStreamEnd 120000"$'\n'"call WaitUntilDone 60000"
cd "$here" || fail "changed folder: cannot go back to $here"
[ "$status" = 0 ] && ends_ok changed main || fail "changed folder: status $status: $(tail -3 "$work/changed.out")"
grep -qx "cd $work/elsewhere" "$work/changed.out" || fail "changed folder: the container did not change folder"
longer_than "$work/jobs/relative.wav" 1 || fail "changed folder: the WAV is missing or short"
[ "$(ls -A "$work/jobs")" = relative.wav ] || fail "changed folder: left beside the WAV: $(ls -A "$work/jobs")"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "changed folder: written to the new folder: $(ls -A "$work/elsewhere")"
}

# Standard streams closed: the transcript (written during the job) goes nowhere, and the WAV and
# its job's result are as with them open.
closed_streams() {
reference_run
printf '%s\n' "$(to_wave main "$work/closed.wav" "$text")" "wait OnInputStreamEnd 120000" \
  "call WaitUntilDone 60000" >"$work/closed.script"
timeout 300 "$container" run MrmTTSLib.MrmTTSX "$work/closed.script" <&- >&- 2>&-
status=$?
[ "$status" = 0 ] || fail "closed: status $status"
cmp -s "$work/reference.wav" "$work/closed.wav" || fail "closed: the WAV is not as written with them open"

"$container" unregister "$library" >/dev/null 2>&1 || fail "unregister failed"
}

sections paused holding stopped trickling changed_folder closed_streams
finish "mrmtts_container_stalls: all checks passed"
