#!/usr/bin/env bash
# A container that forks after it has used the speech control: the child's exit() ends it (parent
# idle or speaking), a control the child makes of its own speaks, and the parent's job is spoken
# whole, byte for byte as without a fork. Twenty runs of each on the fake engine, a few with
# espeak-ng. And a child that hangs does not keep its parent's synthesis workers alive once the
# parent is killed.
#
#   mrmtts_container_forks.sh COM_CONTAINER LIBMRMTTSLIB FORK_WITH_CONTROL
set -u
container=$1
library=$2
forker=$3
. "$(dirname "$0")/checks.sh"
control_env fake
# In a sanitized build a forked child's leak check would count what the parent's threads held as
# lost: those threads are not copied into the child, so their stacks are never looked at.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$container" register "$library" >/dev/null 2>&1 || fail "register failed"

# in_own_folder FOLDER COMMAND...: runs the forker in a folder of its own, with its own copy of the
# registry store and its own data folder.
in_own_folder() {
  local dir=$1
  shift
  mkdir -p "$dir/data"
  cp "$REGISTRY_STORE" "$dir/registry.store"
  REGISTRY_STORE="$dir/registry.store" XDG_DATA_HOME="$dir/data" timeout 600 "$forker" "$@"
}
# The parent's and the child's texts spoken with no fork, per engine.
for engine in fake espeak; do
  [ "$engine" = espeak ] && unset SAPI_ENGINE || export SAPI_ENGINE=fake
  in_own_folder "$work/reference-$engine" idle "$work/reference-$engine/parent.wav" none >/dev/null 2>&1 ||
    fail "the $engine reference was not spoken"
done
export SAPI_ENGINE=fake

# fork PARENT CHILD ENGINE RUN: one run; what went wrong goes to the folder's "failed" file.
fork() {
  local dir="$work/$1-$2-$3-$4"
  in_own_folder "$dir" "$1" "$dir/parent.wav" "$2" "$dir/child.wav" >"$dir.out" 2>&1
  local status=$?
  {
    [ "$status" = 0 ] || echo "$1 parent, child $2 ($3, run $4): status $status: $(tail -5 "$dir.out")"
    cmp -s "$dir/parent.wav" "$work/reference-$3/parent.wav" ||
      echo "$1 parent, child $2 ($3, run $4): the parent's file is not its whole job"
    if [ "$2" = speak ]; then
      [ "$(soxi -s "$dir/child.wav" 2>/dev/null || echo 0)" -gt 0 ] ||
        echo "$1 parent, child $2 ($3, run $4): the child's control did not speak"
    fi
    ls "$dir"/*.tmp.* >/dev/null 2>&1 && echo "$1 parent, child $2 ($3, run $4): a temporary file was left"
  } >"$dir.failed"
}
side_by_side=$(($(nproc) / 2 > 1 ? $(nproc) / 2 : 1))
runs=0
for parent in idle speaking; do
  for child in exit speak; do
    for run in $(seq 1 20) espeak-1 espeak-2 espeak-3; do
      at_most "$side_by_side"
      case $run in
        espeak-*) SAPI_ENGINE= fork "$parent" "$child" espeak "${run#espeak-}" & ;;
        *) fork "$parent" "$child" fake "$run" & ;;
      esac
      runs=$((runs + 1))
    done
  done
done
wait
for failed in "$work"/*.failed; do
  [ -s "$failed" ] && fail "$(cat "$failed")"
done
[ "$(ls "$work"/*.failed | wc -l)" -eq "$runs" ] || fail "not every run reported: $(ls "$work")"

# A child that hangs while its parent is killed: the parent's workers see their parent end.
gone() { [ ! -e "/proc/$1" ] || grep -q ') Z ' "/proc/$1/stat" 2>/dev/null; }
for run in 1 2 3; do
  dir="$work/hang-$run"
  SAPI_ENGINE= in_own_folder "$dir" speaking "$dir/parent.wav" hang >"$dir.out" 2>&1
  child=$(sed -n 's/^child //p' "$dir.out")
  [ -n "$child" ] && on_exit "kill -9 $child 2>/dev/null"
  workers=$(sed -n 's/^worker //p' "$dir.out")
  [ -n "$workers" ] || fail "hang (run $run): the parent started no worker: $(tail -5 "$dir.out")"
  for worker in $workers; do
    wait_for 300 gone "$worker" || fail "hang (run $run): worker $worker outlived its parent"
  done
  [ -n "$child" ] && kill -9 "$child" 2>/dev/null
done
"$container" unregister "$library" >/dev/null 2>&1 || fail "unregister failed"
finish "mrmtts_container_forks: all checks passed"
