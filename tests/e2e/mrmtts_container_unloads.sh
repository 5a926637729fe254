#!/usr/bin/env bash
# A script host that loads the speech control with its own dlopen, speaks, releases the control,
# asks DllCanUnloadNow, dlcloses the library on S_OK and runs its event loop on, ten rounds: no
# crash, a whole WAV each round, and no synthesis worker, descriptor or thread left after the
# rounds. Once on the fake engine, once with espeak-ng.
#
#   mrmtts_container_unloads.sh LIBMRMTTSLIB UNLOAD_ROUNDS
set -u
library=$1
host=$2
. "$(dirname "$0")/checks.sh"
# In a sanitized build the unloaded libraries take the memory they keep for the process's life out of
# the leak check's sight; what unloading must end (processes, descriptors, threads) the host counts.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for engine in fake espeak; do
  control_env "$([ "$engine" = fake ] && echo fake)"
  timeout 600 "$host" "$library" "$work/$engine.wav" 10 >"$work/$engine.out" 2>&1 ||
    fail "$engine: status $?: $(tail -5 "$work/$engine.out")"
  [ "$(soxi -s "$work/$engine.wav" 2>/dev/null || echo 0)" -gt 0 ] || fail "$engine: no whole WAV"
done
finish "mrmtts_container_unloads: all checks passed"
