#!/usr/bin/env bash
# The README's container example run as a newcomer runs it: the control registered, a sentence
# spoken into a WAV with each word printed as it is spoken, the control released, on espeak-ng.
#
#   mrmtts_example.sh COM_CONTAINER LIBMRMTTSLIB EXAMPLE
set -u
container=$1
library=$2
example=$3
. "$(dirname "$0")/checks.sh"
export REGISTRY_STORE=$work/registry.store XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
unset AUDIO_SINK_FILE SAPI_ENGINE

# Before registering, the example says why it cannot start.
"$example" "$work/none.wav" >/dev/null 2>"$work/stderr" && fail "the example ran without a registered control"
grep -q "not registered" "$work/stderr" || fail "no reason given: $(cat "$work/stderr")"

"$container" register "$library" >/dev/null || fail "register failed"
timeout 120 "$example" "$work/hello.wav" "Hello there. This is the speech control." >"$work/out.txt" \
  2>"$work/stderr" || fail "the example failed: $(cat "$work/out.txt" "$work/stderr")"
words=$(grep '^word ' "$work/out.txt")
expected='word 0 5 "Hello"
word 6 5 "there"
word 13 4 "This"
word 18 2 "is"
word 21 3 "the"
word 25 6 "speech"
word 32 7 "control"'
[ "$words" = "$expected" ] || fail "the words printed are: $words"
[ "$(tail -1 "$work/out.txt" | cut -d' ' -f1-3)" = "end of stream" ] || fail "the stream's end was not last"
[ "$(soxi -r "$work/hello.wav" 2>/dev/null)" = 11025 ] || fail "the WAV is not the control's 11 kHz"
awk -v d="$(soxi -D "$work/hello.wav" 2>/dev/null || echo 0)" 'BEGIN { exit !(d > 1.0) }' ||
  fail "the WAV is too short"

# A job that fails once queued (the file cannot be written whole, as on a full disk) ends its
# stream all the same: the example asks for its result, says so and exits 1, with no file left.
timeout 120 bash -c 'ulimit -f 8 && trap "" XFSZ && exec "$@"' limit "$example" "$work/full.wav" \
  "$(printf 'A line long enough to fill more than eight kilobytes of sound. %.0s' {1..4})" \
  >"$work/out.txt" 2>"$work/stderr"
status=$?
[ "$status" = 1 ] && grep -q "the job failed (0x8003001D)" "$work/stderr" ||
  fail "a failed job: status $status: $(cat "$work/stderr")"
[ -e "$work/full.wav" ] && fail "a failed job left a file"

"$container" unregister "$library" >/dev/null || fail "unregister failed"
finish "mrmtts_example: all checks passed"
