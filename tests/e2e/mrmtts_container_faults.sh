#!/usr/bin/env bash
# The container and the speech control with outside bytes and faults: a pipe or device named as a
# property bag is refused at once, a bag line or script number it cannot take is an error, a wave
# file that cannot be written whole (a file size limit, as on a full disk) leaves the old file and
# reports the fault, and an unregister that cannot change the store says so.
#
#   mrmtts_container_faults.sh COM_CONTAINER LIBMRMTTSLIB
set -u
container=$1
library=$2
. "$(dirname "$0")/checks.sh"
control_env fake
# run SCRIPT_TEXT [FILE_SIZE_LIMIT_KB]: the container's transcript in $out, its status in $status,
# stderr in $work/stderr. With a limit, the container's writes past that size fail (as on a full
# disk). The outer time limit only keeps a hang from stalling the suite.
run() {
  printf '%s\n' "$1" >"$work/script"
  out=$(timeout 120 bash -c 'ulimit -f "$1" && trap "" XFSZ && shift && exec "$@"' limit "${2:-unlimited}" \
    "$container" run MrmTTSLib.MrmTTSX "$work/script" </dev/null 2>"$work/stderr")
  status=$?
}

"$container" register "$library" >/dev/null 2>&1 || fail "register failed"

# Bags that are no regular file: refused before anything waits on them.
mkfifo "$work/pipe"
for bag in "$work/pipe" /dev/zero /dev/stdin "$work"; do
  run "load $bag"
  [ "$status" = 1 ] && grep -qxF "error 0x8003001D $bag is not a regular file" <<<"$out" ||
    fail "load $bag: status $status: $out"
done
# A type number past int is an error line, not an abort.
printf 'Volume=3:40\nRate=99999999999:5\n' >"$work/bad.bag"
run "load $work/bad.bag"
[ "$status" = 1 ] && grep -qxF "error 0x8003001D $work/bad.bag line 2 cannot be read" <<<"$out" ||
  fail "a bad type number: status $status: $out"
# A bag saved by the control loads back, also when a Windows editor gave it CR LF line ends.
run "put Volume 40"$'\n'"save $work/good.bag"
[ "$status" = 0 ] || fail "save: status $status: $out"
sed -i 's/$/\r/' "$work/good.bag"
run "load $work/good.bag"$'\n'"get Volume"
[ "$status" = 0 ] && grep -qxF "get Volume = 40" <<<"$out" || fail "a CR LF bag: status $status: $out"

# A number wider than 32 bits stops the script before anything runs, rather than arriving cut.
run "put Volume 4294967346"
[ "$status" = 2 ] && grep -q "does not fit in 32 bits" "$work/stderr" || fail "a 33-bit number: status $status: $out"

# A wave file that cannot be written whole: the old file stays, no temporary file is left, and
# the speak (synchronous) or the next wait (asynchronous) answers 0x8003001D.
text="Hello there. This is the speech control. It speaks long enough to fill more than a few kilobytes."
speak() {  # ASYNCHRONOUS
  printf '%s\n' "put Output otWaveFile" "put WaveFile \"$work/out.wav\"" "put Text \"$text\"" \
    "put ASynchronous $1" "call SpeakPlus &0"
  [ "$1" = true ] && printf '%s\n' "wait OnInputStreamEnd 60000" "call WaitUntilDone 60000"
}
for asynchronous in false true; do
  echo "the old recording" >"$work/out.wav"
  run "$(speak $asynchronous)" 8
  code=$(grep -E '^call (SpeakPlus|WaitUntilDone)\(' <<<"$out" | tail -1 | sed -n 's/.*) = \(-*[0-9]*\).*/\1/p')
  [ "$code" = -2147287011 ] || fail "asynchronous $asynchronous: the fault was not reported: $out"
  [ "$(cat "$work/out.wav")" = "the old recording" ] || fail "asynchronous $asynchronous: the old file was lost"
  ls "$work"/out.wav.tmp.* >/dev/null 2>&1 && fail "asynchronous $asynchronous: a temporary file was left"
  # Without the limit the same script replaces the file with the whole recording.
  run "$(speak $asynchronous)"
  [ "$status" = 0 ] || fail "asynchronous $asynchronous: the speak failed: $out"
  [ "$(soxi -s "$work/out.wav" 2>/dev/null || echo 0)" -gt 4096 ] || fail "asynchronous $asynchronous: no whole WAV"
done

# A job that does not end whole (stopped, its control released, the container ending with it)
# never takes the file's place: the old file stays byte for byte and no temporary file is left. The
# control pauses before it speaks, so each job is cut in its middle on the fake engine; espeak-ng
# speaks a long text into the file and is cut after its first word.
long="$(printf 'Sentence number %d of a long text for the speech control. ' $(seq 1 300))"
cut_job() {  # ENDING [BEFORE_SPEAK] [AFTER_SPEAK]
  printf '%s\n' "use A" "put Output otWaveFile" "put WaveFile \"$work/keep.wav\"" "put Text \"$long\"" \
    ${2:+"$2"} "call SpeakPlus &0" ${3:+"$3"} ${1:+"$1"}
}
printf 'RIFF\0\0\0\0WAVE the user\x27s recording' >"$work/keep.orig"
for ending in "call Stop" "release A" ""; do
  for engine in fake espeak; do
    cp "$work/keep.orig" "$work/keep.wav"
    if [ "$engine" = fake ]; then
      run "$(cut_job "$ending" "call Pause")"
    else
      SAPI_ENGINE= run "$(cut_job "$ending" "" "wait OnWordBoundary 60000")"
    fi
    [ "$status" = 0 ] || fail "${ending:-the container ending} ($engine): status $status: $out"
    cmp -s "$work/keep.wav" "$work/keep.orig" || fail "${ending:-the container ending} ($engine): the old file changed"
    ls "$work"/keep.wav.tmp.* >/dev/null 2>&1 && fail "${ending:-the container ending} ($engine): a temporary file was left"
  done
done

# An unregister that cannot remove the keys (a read-only store) fails and leaves them.
chmod a-w "$REGISTRY_STORE"
"$container" unregister "$library" >"$work/unregister" 2>"$work/stderr"
status=$?
[ "$status" = 1 ] && grep -q "^error 0x80040201 " "$work/unregister" && grep -q "read-only" "$work/stderr" ||
  fail "unregister of a read-only store: status $status: $(cat "$work/unregister" "$work/stderr")"
grep -qiF MrmTTSLib.MrmTTSX "$REGISTRY_STORE" || fail "the read-only store lost its keys"
chmod u+w "$REGISTRY_STORE"
"$container" unregister "$library" >/dev/null 2>&1 || fail "the last unregister failed"
finish "mrmtts_container_faults: all checks passed"
