#!/usr/bin/env bash
# A container that ends while it still holds a speech control (a static or global smart pointer
# released by the exit handlers, exit() idle or while a job writes a WAV, exit() on another thread
# while the GUI thread handles the control's events) exits with status 0,
# leaves no temporary file, and a job cut short leaves the old WAV byte for byte. Twenty runs of
# each ending on the fake engine, its job paused in its middle, and a few with espeak-ng speaking.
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
# end ENDING ENGINE RUN: one run in a folder of its own, with its own copy of the registry store and
# its own data folder; what went wrong goes to the folder's "failed" file. The old file must stay
# unless the ending let the job end whole.
end() {
  local dir="$work/$1-$2-$3"
  mkdir -p "$dir/data"
  cp "$work/keep.orig" "$dir/keep.wav"
  cp "$REGISTRY_STORE" "$dir/registry.store"
  local text=$long paused=
  [ "$1" = exit-idle ] && text="Hello there."
  [ "$1" != exit-idle ] && [ "$2" = fake ] && paused=paused
  REGISTRY_STORE="$dir/registry.store" XDG_DATA_HOME="$dir/data" \
    timeout 120 "$ender" "$1" "$dir/keep.wav" "$text" $paused >"$dir/out" 2>&1
  local status=$?
  {
    [ "$status" = 0 ] || echo "$1 ($2, run $3): status $status: $(tail -5 "$dir/out")"
    ls "$dir"/keep.wav.tmp.* >/dev/null 2>&1 && echo "$1 ($2, run $3): a temporary file was left"
    if [ "$1" = exit-idle ]; then
      [ "$(soxi -s "$dir/keep.wav" 2>/dev/null || echo 0)" -gt 0 ] || echo "$1 ($2, run $3): no whole WAV"
    else
      cmp -s "$dir/keep.wav" "$work/keep.orig" || echo "$1 ($2, run $3): the old file changed"
    fi
  } >"$dir/failed"
}
# The runs are separate processes that share nothing: half the processors' worth run side by side.
side_by_side=$(($(nproc) / 2 > 1 ? $(nproc) / 2 : 1))
for ending in return-static exit-idle exit-speaking after-main exit-thread; do
  for run in $(seq 1 20) espeak-1 espeak-2 espeak-3; do
    [ "$(jobs -pr | wc -l)" -ge "$side_by_side" ] && wait -n
    case $run in
      espeak-*) SAPI_ENGINE= end "$ending" espeak "${run#espeak-}" & ;;
      *) end "$ending" fake "$run" & ;;
    esac
  done
done
wait
for failed in "$work"/*/failed; do
  [ -s "$failed" ] && fail "$(cat "$failed")"
done
[ "$(ls "$work"/*/failed | wc -l)" -eq 115 ] || fail "not every run reported: $(ls "$work")"
"$container" unregister "$library" >/dev/null 2>&1 || fail "unregister failed"
finish "mrmtts_container_ends: all checks passed"
