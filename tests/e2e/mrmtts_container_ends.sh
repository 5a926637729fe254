#!/usr/bin/env bash
# A container that ends while it still holds a speech control (a static or global smart pointer
# released by the exit handlers, exit() idle or while a job writes a WAV) exits with status 0,
# leaves no temporary file, and a job cut short leaves the old WAV byte for byte. Twenty runs of
# each ending on the fake engine, its job paused in its middle, then a few with espeak-ng speaking.
#
#   mrmtts_container_ends.sh COM_CONTAINER LIBMRMTTSLIB END_WITH_CONTROL
set -u
container=$1
library=$2
ender=$3
. "$(dirname "$0")/checks.sh"
control_env fake
"$container" register "$library" >/dev/null 2>&1 || fail "register failed"

long="$(printf 'Sentence number %d of a long text for the speech control. ' $(seq 1 300))"
printf 'RIFF\0\0\0\0WAVE the user\x27s recording' >"$work/keep.orig"
# end ENDING ENGINE RUN: one run; the old file must stay unless the ending let the job end whole.
end() {
  cp "$work/keep.orig" "$work/keep.wav"
  local text=$long paused=
  [ "$1" = exit-idle ] && text="Hello there."
  [ "$1" != exit-idle ] && [ "$2" = fake ] && paused=paused
  timeout 120 "$ender" "$1" "$work/keep.wav" "$text" $paused >"$work/out" 2>&1
  local status=$?
  [ "$status" = 0 ] || fail "$1 ($2, run $3): status $status: $(tail -5 "$work/out")"
  ls "$work"/keep.wav.tmp.* >/dev/null 2>&1 && fail "$1 ($2, run $3): a temporary file was left"
  rm -f "$work"/keep.wav.tmp.*
  if [ "$1" = exit-idle ]; then
    [ "$(soxi -s "$work/keep.wav" 2>/dev/null || echo 0)" -gt 0 ] || fail "$1 ($2, run $3): no whole WAV"
  else
    cmp -s "$work/keep.wav" "$work/keep.orig" || fail "$1 ($2, run $3): the old file changed"
  fi
}
for ending in return-static exit-idle exit-speaking after-main; do
  for run in $(seq 1 20); do end "$ending" fake "$run"; done
  for run in 1 2 3; do SAPI_ENGINE= end "$ending" espeak "$run"; done
done
"$container" unregister "$library" >/dev/null 2>&1 || fail "unregister failed"
finish "mrmtts_container_ends: all checks passed"
