#!/usr/bin/env bash
# espeak-ng speaks in a worker process of its own. A worker killed during a render, or one that
# stops answering, fails the line it was to speak only: the speech program names the line on stderr, speaks
# the rest with a new worker, fails the render, keeps the old WAV and says in its last line where the
# rest of the audio is; the speech control's job ends with its end event and an error, keeps the old
# WAV, and the next job is spoken, also when the container only pumped events after the failed one;
# another voice's worker speaks on meanwhile. Without the worker program the speech program says so
# once: a read-aloud that spoke nothing fails, and a render that rendered nothing writes no file.
# A worker that never gets ready costs either program a few seconds, not 30 s a line; and a program
# that found the speech library by a relative name starts its workers from the library's folder
# whatever folder it is in.
#
#   espeak_worker_faults.sh ORABEL COM_CONTAINER LIBMRMTTSLIB FAKE_ENGINE_WORKER
set -u
orabel=$1
container=$2
library=$3
fake_worker=$4
. "$(dirname "$0")/checks.sh"
speech_env
engine_failed="the speech engine failed on this line"
e_fail=-2147467259

# A line that keeps a worker busy far longer than the test takes to hit it, also on a busy machine
# (a worker hit only after it answered the whole line would fail the next one instead), then a short one.
long_line=$(for _ in $(seq 1 2400); do printf 'This long line keeps the speech engine busy for a good while. '; done)
short_line="The next line is spoken by a new worker."

# worker_of RUN: the oldest engine worker (the first voice's) of the program that RUN (`timeout`) started.
worker_of() {
  local program
  program=$(pgrep -P "$1" | head -1)
  [ -n "$program" ] && pgrep -o -P "$program" -x engine_worker
}

# speaking FILES (a pattern): one of the files has sound in it, past the 44-byte header a WAV file
# gets as soon as its job is queued.
speaking() {
  local file
  for file in $1; do [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -gt 44 ] && return 0; done
  return 1
}

# hit RUN SIGNAL [FILES]: stops the worker of the program that RUN (`timeout`) started as soon as it
# is there, then sends it SIGNAL. The program starts it when its engine is first used and it speaks
# the long first line (job) in a fraction of a second, so it is looked for without a pause. Once
# stopped, it holds its line: the program waits for it, up to its bound for a silent worker. With
# FILES (a pattern), the worker is hit only once the line's sound reaches one of those files: a
# worker that ended before its line was sent to it is replaced, and the line is spoken all the same.
hit() {
  local worker=""
  [ -z "${3:-}" ] || wait_for 120 speaking "$3" || fail "the line's sound never reached $3"
  while kill -0 "$1" 2>/dev/null; do
    worker=$(worker_of "$1") && break
  done
  [ -n "$worker" ] && kill -STOP "$worker" && kill "-$2" "$worker" || fail "no worker of $1 was there to hit"
}
old_file() {  # WAV: it still holds what the test put there
  [ "$(cat "$1")" = "an old file" ]
}
# library_with_worker FOLDER PROGRAM: a copy of the speech library in FOLDER with PROGRAM as its
# engine_worker, for a program run with FOLDER in its LD_LIBRARY_PATH.
library_with_worker() {
  mkdir -p "$1"
  cp "$(dirname "$library")/libplatform_sapi.so" "$1/"
  cp "$2" "$1/engine_worker"
}
# no_worker_left FOLDER: no worker of FOLDER's speech library runs (one found is killed).
no_worker_left() {
  local worker left=0
  for worker in $(pgrep -x engine_worker); do
    [ "$(readlink "/proc/$worker/exe")" = "$1/engine_worker" ] || continue
    kill -KILL "$worker"
    left=1
  done
  return $left
}

# The speech control, in the container's registry store.
register_control() {
  "$container" register "$library" >/dev/null 2>&1 || fail "the control could not be registered"
}

# The speech program: a worker killed (KILL) or stopped (STOP: it hangs) while the render runs.
render_worker_faults() {
printf '%s\r\n%s\r\n' "$long_line" "$short_line" >"$work/doc.txt"
for signal in KILL STOP; do
  echo "an old file" >"$work/out.wav"
  timeout 300 "$orabel" /hidden /wav "$work/doc.txt" "$work/out.wav" >"$work/log" 2>&1 &
  render=$!
  hit $render "$signal" "$work/orabel_temp_*"
  wait $render
  status=$?
  [ $status = 2 ] || fail "$signal: the render ended with status $status: $(cat "$work/log")"
  [ "$(grep -c "$engine_failed" "$work/log")" = 1 ] && grep -q "^orabel: This long line.*: $engine_failed" "$work/log" ||
    fail "$signal: the failed line was not named once: $(cat "$work/log")"
  old_file "$work/out.wav" || fail "$signal: the failed render replaced the WAV"
  tail -1 "$work/log" | grep -qE "^orabel: $work/out\.wav: the render reached its end, but the speech engine failed on 1 line, which is missing; the rest of the audio \([0-9.]+ s\) is kept in $work/out \(2\)\.wav\$" ||
    fail "$signal: the last line does not say what happened: $(cat "$work/log")"
  longer_than "$work/out (2).wav" 1.0 || fail "$signal: the rest of the audio is not where the line says"
  rm -f "$work/out (2).wav"
done
# The same program renders the next document whole.
printf '%s\r\n' "$short_line" >"$work/short.txt"
timeout 120 "$orabel" /hidden /wav "$work/short.txt" "$work/short.wav" >"$work/log" 2>&1 ||
  fail "the render after the failures failed: $(cat "$work/log")"
longer_than "$work/short.wav" 1.0 || fail "the render after the failures is too short"
}

# The speech program without its worker program (its speech library alone in a folder): said once,
# whatever the switch; a read-aloud that spoke nothing and a render that rendered nothing fail, and
# the render writes no file, also when a #WAIT line gave it silence.
missing_worker_program() {
mkdir -p "$work/alone"
cp "$(dirname "$orabel")/libplatform_sapi.so" "$work/alone/"
missing="^orabel: the speech engine's worker program is missing: $work/alone/engine_worker\$"
printf 'One line.\r\nAnother line.\r\nA third line.\r\n' >"$work/three-plain.txt"
printf '#WAIT 1\r\nOne line.\r\nAnother line.\r\nA third line.\r\n' >"$work/three-waiting.txt"
for document in three-plain three-waiting; do
for switch in /play /wav /mp3; do
  rm -f "$work"/three-out.*
  output=()
  [ "$switch" = /play ] || output=("$work/three-out.${switch#/}")
  LD_LIBRARY_PATH="$work/alone" timeout 120 "$orabel" /hidden $switch "$work/$document.txt" "${output[@]}" >"$work/log" 2>&1
  status=$?
  [ $status = 2 ] || fail "no worker program, $document, $switch: status $status: $(cat "$work/log")"
  [ "$(grep -c "$missing" "$work/log")" = 1 ] || fail "no worker program, $switch: not said once: $(cat "$work/log")"
  grep -q "$engine_failed" "$work/log" && fail "no worker program, $switch: a line was named: $(cat "$work/log")"
  [ "$switch" = /play ] && continue
  [ "$(grep -c . "$work/log")" = 2 ] && tail -1 "$work/log" | grep -q "^orabel: $work/three-out\.${switch#/}: the render reached its end, but the speech engine failed on 3 lines, which are missing; nothing had been rendered, so nothing was kept\$" ||
    fail "no worker program, $switch: the last line does not say what happened: $(cat "$work/log")"
  left=$(ls "$work" | grep -E '^(three-out|orabel_temp_)')
  [ -z "$left" ] || fail "no worker program, $document, $switch: files were written: $left"
done
done
}

# The speech control: the first job's worker is killed; the job fails with its end
# event and the old file kept, and the next job of the same control is spoken.
control_worker_killed() {
register_control
# two_jobs [STEP]: the control speaks the long line into job1.wav, whose worker this test kills, waits
# for its end (then takes STEP), and speaks the short line into job2.wav; the transcript is control.txt.
two_jobs() {
  echo "an old file" >"$work/job1.wav"
  rm -f "$work/job2.wav"
  printf '%s\n' "put Output 1" "put WaveFile \"$work/job1.wav\"" "put Text \"$long_line\"" \
    "put ASynchronous true" "call SpeakPlus &0" "wait OnInputStreamEnd 120000" ${1:+"$1"} \
    "put WaveFile \"$work/job2.wav\"" "put Text \"$short_line\"" "call SpeakPlus &0" \
    "wait OnInputStreamEnd 120000" "call WaitUntilDone 120000" >"$work/script"
  timeout 300 "$container" run MrmTTSLib.MrmTTSX "$work/script" >"$work/control.txt" 2>"$work/stderr" &
  local control=$!
  hit $control KILL "$work/job1.wav.tmp.*"
  wait $control
}
two_jobs "call WaitUntilDone 120000"
waits=$(grep -E '^call WaitUntilDone\(' "$work/control.txt")
[ "$(sed -n 1p <<<"$waits")" = "call WaitUntilDone(120000) = $e_fail" ] ||
  fail "the killed job did not fail: $(cat "$work/control.txt")"
[ "$(grep -c '^event OnInputStreamEnd ' "$work/control.txt")" = 2 ] || fail "a job had no end event: $(cat "$work/control.txt")"
old_file "$work/job1.wav" || fail "the failed job replaced the WAV file"
grep -qE '^call WaitUntilDone\(120000\) = 0( |$)' <<<"$(sed -n 2p <<<"$waits")" ||
  fail "the next job failed: $(cat "$work/control.txt")"
longer_than "$work/job2.wav" 1.0 || fail "the next job was not spoken"

# The container only pumps events after the failed job's end, then speaks its next text: that job
# is spoken into its WAV (its SpeakPlus may report the failed job's error). Three runs.
for run in 1 2 3; do
  two_jobs
  [ "$(grep -c '^event OnInputStreamEnd ' "$work/control.txt")" = 2 ] ||
    fail "run $run: a job had no end event: $(cat "$work/control.txt")"
  old_file "$work/job1.wav" || fail "run $run: the failed job replaced the WAV file"
  grep -qE '^call SpeakPlus\(.*StreamNo=2$' <<<"$(sed -n '/^event OnInputStreamEnd StreamNo=1/,$p' "$work/control.txt")" ||
    fail "run $run: the next job had no stream number: $(cat "$work/control.txt")"
  grep -qE '^call WaitUntilDone\(120000\) = 0( |$)' "$work/control.txt" ||
    fail "run $run: the next job failed: $(cat "$work/control.txt")"
  longer_than "$work/job2.wav" 1.0 || fail "run $run: the next job was not spoken into its WAV"
done
}

# Two controls: A's job fails (its worker killed), A's next SpeakPlus reports that failure and
# queues a new job, and B speaks at once after it (so B is the control that spoke last): every event
# of A's new job reaches A, none reaches B, and B hears its own job alone. Before, the job queued by
# a SpeakPlus that reported an earlier failure was nobody's, and its events went to B. Three runs.
failed_job_then_two_controls() {
register_control
local run got stray calls
for run in 1 2 3; do
  echo "an old file" >"$work/a1.wav"
  {
    printf '%s\n' "use B" "put Output 1" "put WaveFile \"$work/b.wav\"" "put ASynchronous true" "use A" \
      "put Output 1" "put WaveFile \"$work/a1.wav\"" "put Text \"$long_line\"" "put ASynchronous true" \
      "call SpeakPlus &0" "wait OnInputStreamEnd 120000" \
      "put WaveFile \"$work/a2.wav\"" "put Text \"$short_line\"" "call SpeakPlus &0" \
      "use B" "put Text \"Bee speaks too.\"" "call SpeakPlus &0" "wait OnInputStreamEnd 120000" \
      "use A" "wait OnInputStreamEnd 60000" "call WaitUntilDone 60000"
  } >"$work/script"
  timeout 300 "$container" run MrmTTSLib.MrmTTSX "$work/script" >"$work/control.txt" 2>"$work/stderr" &
  local control=$!
  hit $control KILL "$work/a1.wav.tmp.*"
  wait $control
  calls=$(grep -E '^[AB]: (call|wait|event OnInputStream)' "$work/control.txt")
  grep -qxF "A: call SpeakPlus(&2) = $e_fail ; StreamNo=2" <<<"$calls" ||
    fail "run $run: A's next SpeakPlus did not report the failure with its job's number: $calls"
  grep -qE '^A: call WaitUntilDone\(60000\) = 0( |$)' <<<"$calls" || fail "run $run: A's next job did not end well: $calls"
  # A's job 2 has its start, its end, a word event per word and its sound's levels, phonemes and visemes.
  for event in OnInputStreamStart OnInputStreamEnd OnWordBoundary OnSentenceBoundary OnAudioLevel OnPhoneme OnViseme; do
    grep -qE "^A: event $event StreamNo=2( |$)" "$work/control.txt" || fail "run $run: A heard no $event of its job 2"
  done
  [ "$(grep -cE '^A: event OnWordBoundary StreamNo=2 ' "$work/control.txt")" = 9 ] ||
    fail "run $run: A's job 2 did not have its 9 word events: $(grep -E '^A: event OnWordBoundary StreamNo=2 ' "$work/control.txt")"
  stray=$(grep -E '^B: event ' "$work/control.txt" | grep -vE ' StreamNo=3( |$)' | head -3)
  [ -z "$stray" ] || fail "run $run: B heard another control's job: $stray"
  got=$(grep -cE '^A: event [A-Za-z]+ StreamNo=3( |$)' "$work/control.txt")
  [ "$got" = 0 ] || fail "run $run: A heard $got events of B's job"
  longer_than "$work/a2.wav" 1.0 || fail "run $run: A's next job was not spoken into its WAV"
  old_file "$work/a1.wav" || fail "run $run: the failed job replaced its WAV"
done
"$container" unregister "$library" >/dev/null 2>&1
}

# A host that makes a control and ends while the worker started with it hangs at its start without
# reading its socket (as one stuck loading its engine), and so does the spare started when it failed
# to get ready: the host ends both as it ends (before, the spare outlived it, reparented to init).
host_ends_beside_deaf_workers() {
library_with_worker "$work/deaf" "$fake_worker"
echo deaf >"$work/deaf-start"
register_control
echo 'put Text "x"' >"$work/script"
local run
for run in 1 2 3; do
  FAKE_ENGINE_WORKER_START=$work/deaf-start LD_LIBRARY_PATH=$work/deaf timeout 60 \
    "$container" run MrmTTSLib.MrmTTSX "$work/script" >"$work/control.txt" 2>"$work/stderr"
  status=$?
  [ $status = 0 ] || fail "run $run: status $status: $(tail -3 "$work/control.txt")"
  no_worker_left "$work/deaf" || fail "run $run: a worker outlived its host"
done
"$container" unregister "$library" >/dev/null 2>&1
}

# Two controls with two voices, so two workers: the first control's worker (the one started with
# the engine) is stopped as soon as it is there. The second control's job is spoken whole and ends
# before the first one's, which fails alone when its worker has been silent for the bound.
two_voices_one_stopped() {
register_control
control_job() {  # CONTROL VOICE WAV TEXT
  printf '%s\n' "use $1" "put Voice \"$2\"" "put Output 1" "put WaveFile \"$3\"" "put Text \"$4\"" \
    "put ASynchronous true" "call SpeakPlus &0"
}
{
  control_job A "eSpeak NG English (America), male" "$work/a.wav" "$long_line"
  # A has taken the first worker before B speaks and needs one of its own.
  printf '%s\n' "wait OnInputStreamStart 120000" "pump 1000"
  control_job B "eSpeak NG English (America), female" "$work/b.wav" "$short_line"
  printf '%s\n' "wait OnInputStreamEnd 120000" "call WaitUntilDone 120000"
  printf '%s\n' "use A" "wait OnInputStreamEnd 120000" "call WaitUntilDone 120000"
} >"$work/script"
echo "an old file" >"$work/a.wav"
timeout 300 "$container" run MrmTTSLib.MrmTTSX "$work/script" >"$work/control.txt" 2>"$work/stderr" &
control=$!
# Once A's line is being spoken: a worker that hangs before it told the engine's voices is one the
# engine's start-up replaces, and A's job would then be spoken.
hit $control STOP "$work/a.wav.tmp.*"
wait $control
ends=$(grep -E '^[AB]: event OnInputStreamEnd ' "$work/control.txt" | cut -c1 | tr -d '\n')
[ "$ends" = BA ] || fail "B's job did not end before the stopped one: $(grep -v ': event On[PVAWS]' "$work/control.txt")"
grep -qE '^B: call WaitUntilDone\(120000\) = 0( |$)' "$work/control.txt" ||
  fail "B's job failed beside a stopped worker: $(grep -v ': event On[PVAWS]' "$work/control.txt")"
grep -qxF "A: call WaitUntilDone(120000) = $e_fail" "$work/control.txt" ||
  fail "the job of the stopped worker did not fail: $(grep -v ': event On[PVAWS]' "$work/control.txt")"
longer_than "$work/b.wav" 1.0 || fail "B's job was not spoken into its WAV"
old_file "$work/a.wav" || fail "the stopped job replaced its WAV"
"$container" unregister "$library" >/dev/null 2>&1
}

# A worker that never gets ready (the stand-in worker told to hang at its start): what waits for it
# waits its start bound of a few seconds, and the lines after it fail at once. The control is
# created and its four jobs fail, each with its end event and its old WAV kept; the speech program
# fails the four lines of a document and keeps the old WAV. Before, the control's creation held
# the host's GUI thread 30 s and each line waited 30 s more: two and a half minutes for either
# program, far past the outer limit of a minute here.
never_ready() {
library_with_worker "$work/hanging" "$fake_worker"
echo hang >"$work/start"
register_control
for job in 1 2 3 4; do
  echo "an old file" >"$work/job$job.wav"
  printf '%s\n' "put Output 1" "put WaveFile \"$work/job$job.wav\"" "put Text \"$short_line\"" \
    "put ASynchronous true" "call SpeakPlus &0" "wait OnInputStreamEnd 60000" "call WaitUntilDone 60000"
done >"$work/script"
FAKE_ENGINE_WORKER_START=$work/start LD_LIBRARY_PATH=$work/hanging timeout 60 \
  "$container" run MrmTTSLib.MrmTTSX "$work/script" >"$work/control.txt" 2>"$work/stderr"
status=$?
[ $status = 0 ] || fail "control: status $status (124: it waited for the worker): $(tail -5 "$work/control.txt")"
[ "$(grep -cxF "call WaitUntilDone(60000) = $e_fail" "$work/control.txt")" = 4 ] ||
  fail "control: not every job failed: $(grep -E 'WaitUntilDone|OnInputStreamEnd' "$work/control.txt")"
[ "$(grep -c '^event OnInputStreamEnd ' "$work/control.txt")" = 4 ] || fail "control: a job had no end event"
for job in 1 2 3 4; do old_file "$work/job$job.wav" || fail "control: job $job replaced its WAV"; done

printf 'One line.\r\nAnother line.\r\nA third line.\r\nA fourth line.\r\n' >"$work/four.txt"
echo "an old file" >"$work/four.wav"
FAKE_ENGINE_WORKER_START=$work/start LD_LIBRARY_PATH=$work/hanging timeout 60 \
  "$orabel" /hidden /wav "$work/four.txt" "$work/four.wav" >"$work/log" 2>&1
status=$?
[ $status = 2 ] || fail "render: status $status (124: it waited for the worker): $(cat "$work/log")"
[ "$(grep -c "$engine_failed" "$work/log")" = 4 ] || fail "render: the four lines were not named: $(cat "$work/log")"
old_file "$work/four.wav" || fail "render: the failed render replaced the WAV"
no_worker_left "$work/hanging" || fail "a worker that hung outlived its program"
"$container" unregister "$library" >/dev/null 2>&1
}

# The speech library found by a relative name (LD_LIBRARY_PATH=. in its folder), and the container
# then changes folder to one with a program of the worker's name in it: the workers started after
# the change (the spare was started with the control; the second voice needs a worker of its own)
# are the library's, and both jobs are spoken. Before, ./engine_worker was looked up in whatever
# folder the host was in, and the planted program ran.
relative_library() {
library_with_worker "$work/lib" "$(dirname "$library")/engine_worker"
mkdir -p "$work/planted"
printf '#!/bin/sh\n: >"%s"\n' "$work/planted-ran" >"$work/planted/engine_worker"
chmod +x "$work/planted/engine_worker"
register_control
{
  echo "cd $work/planted"
  for voice in "eSpeak NG English (America), male" "eSpeak NG English (America), female"; do
    printf '%s\n' "put Voice \"$voice\"" "put Output 1" "put WaveFile \"$work/${voice##* }.wav\"" \
      "put Text \"$short_line\"" "put ASynchronous true" "call SpeakPlus &0" "wait OnInputStreamEnd 60000" \
      "call WaitUntilDone 60000"
  done
} >"$work/script"
(cd "$work/lib" && LD_LIBRARY_PATH=. timeout 300 "$container" run MrmTTSLib.MrmTTSX "$work/script") \
  >"$work/control.txt" 2>"$work/stderr"
status=$?
[ $status = 0 ] || fail "status $status: $(tail -5 "$work/control.txt")"
grep -qx "cd $work/planted" "$work/control.txt" || fail "the container did not change folder"
[ -e "$work/planted-ran" ] && fail "the program planted in the new folder was started"
[ "$(grep -cE '^call WaitUntilDone\(60000\) = 0( |$)' "$work/control.txt")" = 2 ] ||
  fail "a job failed: $(grep -E 'WaitUntilDone|OnInputStreamEnd' "$work/control.txt")"
longer_than "$work/male.wav" 1.0 && longer_than "$work/female.wav" 1.0 || fail "a job's WAV is missing or short"
"$container" unregister "$library" >/dev/null 2>&1
}

sections render_worker_faults missing_worker_program control_worker_killed failed_job_then_two_controls two_voices_one_stopped never_ready host_ends_beside_deaf_workers relative_library
finish "a worker killed or hung fails its line or job only: it is reported, the old WAV kept, and the rest (and the other voices) spoken"
