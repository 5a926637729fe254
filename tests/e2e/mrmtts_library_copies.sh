#!/usr/bin/env bash
# A host that loads the speech control's library twice, under two file names (dlopen, RTLD_LOCAL),
# as two plug-ins that each ship the control would: the first copy's controls speak, before and
# after the second copy's control tried; the second copy finds the engine held by the first, and its
# speak answers 0x80AA0002 (a code whose failure bit is set, not the engine's success-coded
# "already initialised") and writes no file. With the fake engine and with espeak-ng.
#
#   mrmtts_library_copies.sh LIBMRMTTSLIB TWO_COPIES
set -u
library=$(realpath "$1")
host=$2
. "$(dirname "$0")/checks.sh"
mkdir -p "$work/copy"
copy=$work/copy/libmrmttslib_copy.so
cp "$library" "$copy"
# The copy finds the engine bridge beside it as a copy in the library's own folder would: the same file.
ln -s "$(dirname "$library")/libMrmMS5in.so" "$work/copy/libMrmMS5in.so"
spoke="0x00000000 0x00000000"
for engine in fake espeak; do
  control_env "$([ "$engine" = fake ] && echo fake)"
  timeout 300 "$host" "$library" "$copy" "$work/$engine" >"$work/$engine.out" 2>"$work/$engine.err"
  status=$?
  [ $status = 0 ] || fail "$engine: status $status: $(cat "$work/$engine.err")"
  grep -q "MrmMS5in" "$work/$engine.err" && fail "$engine: the copy did not find the bridge: $(cat "$work/$engine.err")"
  [ "$(grep -c '^speak ' "$work/$engine.out")" = 3 ] || fail "$engine: not every control spoke: $(cat "$work/$engine.out")"
  for n in 1 3; do
    grep -qxF "speak $n: $spoke" "$work/$engine.out" || fail "$engine: control $n of the first copy failed: $(cat "$work/$engine.out")"
    [ "$(soxi -s "$work/$engine-$n.wav" 2>/dev/null || echo 0)" -gt 0 ] || fail "$engine: control $n wrote no whole WAV"
  done
  # The call is taken; the job's result is the failure.
  answer=$(sed -n 's/^speak 2: //p' "$work/$engine.out")
  [ "$answer" = "0x00000000 0x80AA0002" ] ||
    fail "$engine: the second copy answered $answer"
  [ -e "$work/$engine-2.wav" ] && fail "$engine: the second copy's failed job wrote a WAV"
done
finish "mrmtts_library_copies: all checks passed"
