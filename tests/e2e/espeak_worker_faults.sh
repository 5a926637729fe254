#!/usr/bin/env bash
# espeak-ng speaks in a worker process of its own. A worker killed in the middle of a line, or one
# that stops answering, fails that line only: the speech program names the line on stderr, speaks
# the rest with a new worker, fails the render and keeps the old WAV; the speech control's job ends
# with its end event and an error, keeps the old WAV, and the next job is spoken.
#
#   espeak_worker_faults.sh ORABEL COM_CONTAINER LIBMRMTTSLIB
set -u
orabel=$1
container=$2
library=$3
. "$(dirname "$0")/checks.sh"
speech_env
engine_failed="the speech engine failed on this line"
e_fail=-2147467259

# A line that keeps a worker busy for a while, then a short one.
long_line=$(for _ in $(seq 1 60); do printf 'This long line keeps the speech engine busy for a good while. '; done)
short_line="The next line is spoken by a new worker."

# hit RUN SIGNAL: sends SIGNAL to the worker of the program that RUN (`timeout`) started once the
# program has written a good part of the long line's sound. The worker speaks much faster than it
# is heard, so the program's written bytes are watched without a pause.
hit() {
  local program key value
  wait_for 120 pgrep -P "$1" >/dev/null || { fail "$1 started nothing"; return 1; }
  program=$(pgrep -P "$1" | head -1)
  while [ -e "/proc/$program/io" ]; do
    value=0
    while read -r key value; do [ "$key" = wchar: ] && break; done <"/proc/$program/io" 2>/dev/null
    if [ "${value:-0}" -gt 1000000 ]; then
      kill "-$2" "$(pgrep -P "$program" -x engine_worker)" && return 0
      break
    fi
  done
  fail "the program of $1 ended before its worker could be hit"
}
old_file() {  # WAV: it still holds what the test put there
  [ "$(cat "$1")" = "an old file" ]
}

# The speech program: a worker killed (KILL) or stopped (STOP: it hangs) in the middle of the long line.
printf '%s\r\n%s\r\n' "$long_line" "$short_line" >"$work/doc.txt"
for signal in KILL STOP; do
  echo "an old file" >"$work/out.wav"
  timeout 300 "$orabel" /hidden /wav "$work/doc.txt" "$work/out.wav" >"$work/log" 2>&1 &
  render=$!
  hit $render "$signal"
  wait $render
  status=$?
  [ $status = 2 ] || fail "$signal: the render ended with status $status: $(cat "$work/log")"
  [ "$(grep -c "$engine_failed" "$work/log")" = 1 ] && grep -q "^orabel: This long line.*: $engine_failed" "$work/log" ||
    fail "$signal: the failed line was not named once: $(cat "$work/log")"
  old_file "$work/out.wav" || fail "$signal: the failed render replaced the WAV"
done
# The same program renders the next document whole.
printf '%s\r\n' "$short_line" >"$work/short.txt"
timeout 120 "$orabel" /hidden /wav "$work/short.txt" "$work/short.wav" >"$work/log" 2>&1 ||
  fail "the render after the failures failed: $(cat "$work/log")"
longer_than "$work/short.wav" 1.0 || fail "the render after the failures is too short"

# The speech control: the first job's worker is killed while it speaks; the job fails with its end
# event and the old file kept, and the next job of the same control is spoken.
"$container" register "$library" >/dev/null 2>&1 || fail "the control could not be registered"
echo "an old file" >"$work/job1.wav"
printf '%s\n' "put Output 1" "put WaveFile \"$work/job1.wav\"" "put Text \"$long_line\"" "put ASynchronous true" \
  "call SpeakPlus &0" "wait OnInputStreamEnd 120000" "call WaitUntilDone 120000" \
  "put WaveFile \"$work/job2.wav\"" "put Text \"$short_line\"" "call SpeakPlus &0" \
  "wait OnInputStreamEnd 120000" "call WaitUntilDone 120000" >"$work/script"
timeout 300 "$container" run MrmTTSLib.MrmTTSX "$work/script" >"$work/control.txt" 2>"$work/stderr" &
control=$!
hit $control KILL
wait $control
waits=$(grep -E '^call WaitUntilDone\(' "$work/control.txt")
[ "$(sed -n 1p <<<"$waits")" = "call WaitUntilDone(120000) = $e_fail" ] ||
  fail "the killed job did not fail: $(cat "$work/control.txt")"
[ "$(grep -c '^event OnInputStreamEnd ' "$work/control.txt")" = 2 ] || fail "a job had no end event: $(cat "$work/control.txt")"
old_file "$work/job1.wav" || fail "the failed job replaced the WAV file"
grep -qE '^call WaitUntilDone\(120000\) = 0( |$)' <<<"$(sed -n 2p <<<"$waits")" ||
  fail "the next job failed: $(cat "$work/control.txt")"
longer_than "$work/job2.wav" 1.0 || fail "the next job was not spoken"
"$container" unregister "$library" >/dev/null 2>&1

finish "a worker killed or hung fails its line or job only: it is reported, the old WAV kept, and the rest is spoken"
