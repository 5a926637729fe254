#!/usr/bin/env bash
# Two speech controls in one container share the engine, and each one's Stop, Pause and release
# act on its own jobs only: control B's job is spoken with its start and end events while A stops,
# while A is paused, and after A was released while paused; A's stopped jobs still get both their
# events. Run 20 times with the fake engine (10 ms per character) and 5 with espeak-ng's voice, side by
# side, to a device output that plays in real time (the outer time limits only keep a hang from stalling the
# suite).
#
#   mrmtts_two_controls.sh COM_CONTAINER LIBMRMTTSLIB
set -u
container=$1
library=$2
. "$(dirname "$0")/checks.sh"
control_env
"$container" register "$library" >/dev/null 2>&1 || fail "register failed"

long="A long text for the first control, which goes on for several seconds on the device. $(printf 'And on. %.0s' {1..40})"
speak() { printf '%s\n' "use $1" "put Text \"$2\"" "call SpeakPlus &0"; }
script=$(
  # A stops while B has a job: stream 1 is A's, 2 B's.
  speak A "$long"
  echo "wait OnInputStreamStart 30000"
  speak B "Bee."
  printf '%s\n' "use A" "call Stop" "wait OnInputStreamEnd 30000" "use B" "wait OnInputStreamEnd 30000"
  # A paused in the middle of its job (3): B's job (4) is spoken all the same.
  speak A "$long"
  printf '%s\n' "wait OnInputStreamStart 30000" "call Pause"
  speak B "Bee."
  printf '%s\n' "wait OnInputStreamEnd 30000" "use A" "call Stop" "wait OnInputStreamEnd 30000"
  # A paused before its job (5) starts, then released: B's job (6) is spoken.
  printf '%s\n' "use A" "call Pause"
  speak A "$long"
  echo "release A"
  speak B "Bee."
  echo "wait OnInputStreamEnd 30000"
)
expected_events="A: event OnInputStreamStart StreamNo=1
B: event OnInputStreamStart StreamNo=2
B: event OnInputStreamEnd StreamNo=2
A: event OnInputStreamEnd StreamNo=1
A: event OnInputStreamStart StreamNo=3
B: event OnInputStreamStart StreamNo=4
B: event OnInputStreamEnd StreamNo=4
A: event OnInputStreamEnd StreamNo=3
B: event OnInputStreamStart StreamNo=6
B: event OnInputStreamEnd StreamNo=6"

# check ENGINE RUN WORD_LENGTH: one run of the script with that engine ("" for espeak-ng), whose word
# event for "Bee." is WORD_LENGTH long; what went wrong goes to the run's own "failed" file.
check() {
  local name="${1:-espeak-ng} run $2" dir="$work/${1:-espeak-ng}-$2" out status control got want
  mkdir -p "$dir"
  out=$(SAPI_ENGINE=$1 timeout 120 "$container" run MrmTTSLib.MrmTTSX <<<"$script" 2>"$dir/stderr")
  status=$?
  {
    if [ "$status" != 0 ]; then
      echo "$name: status $status: $(tail -3 <<<"$out") $(cat "$dir/stderr")"
      return
    fi
    # A's end of stream 1 may come before or after B's job: the order is checked per control.
    for control in A B; do
      got=$(grep -E "^$control: event OnInputStream(Start|End) " <<<"$out")
      want=$(grep "^$control: " <<<"$expected_events")
      [ "$got" = "$want" ] || echo "$name: control $control heard: $got"
    done
    [ "$(grep -c "^B: event OnWordBoundary StreamNo=[246] WordLength=$3 WordOffset=0\$" <<<"$out")" = 3 ] ||
      echo "$name: B's words: $(grep '^B: event OnWordBoundary' <<<"$out")"
    grep -q "^A: event OnInputStreamStart StreamNo=5" <<<"$out" && echo "$name: a released control heard of its job"
  } >"$dir/failed"
}
# The runs are separate containers that only read the store: half the processors' worth run side by side.
side_by_side=$(($(nproc) / 2 > 1 ? $(nproc) / 2 : 1))
runs=0
# runs ENGINE COUNT WORD_LENGTH: COUNT runs with that engine.
runs() {
  for run in $(seq 1 "$2"); do
    [ "$(jobs -pr | wc -l)" -ge "$side_by_side" ] && wait -n
    check "$1" "$run" "$3" &
    runs=$((runs + 1))
  done
}
runs fake "${RUNS:-20}" 4
runs "" "${ESPEAK_RUNS:-5}" 3
wait
for failed in "$work"/*/failed; do
  [ -s "$failed" ] && fail "$(cat "$failed")"
done
[ "$(ls "$work"/*/failed | wc -l)" -eq "$runs" ] || fail "not every run reported: $(ls "$work")"
"$container" unregister "$library" >/dev/null 2>&1 || fail "unregister failed"
finish "mrmtts_two_controls: all checks passed"
