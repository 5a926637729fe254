#!/usr/bin/env bash
# The speech control as a container uses it: registered, described, scripted to speak into a WAV
# file on the fake engine and on espeak-ng, to the sound sink, its About window shown and closed,
# then unregistered without a trace. Runs headless on a fresh registry store.
#
#   mrmtts_container.sh COM_CONTAINER LIBMRMTTSLIB
set -u
container=$1
library=$2
. "$(dirname "$0")/checks.sh"
export REGISTRY_STORE=$work/registry.store XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
unset AUDIO_SINK_FILE SAPI_ENGINE
# The store's keys below its roots (every written store has the roots).
keys() { grep -a $'^key\t' "$REGISTRY_STORE" 2>/dev/null | grep -F '\' || true; }
run() { "$container" "$@" 2>"$work/stderr" || { cat "$work/stderr" >&2; return 1; }; }

sentence="Hello there. This is the speech control."
speak_script() {  # OUTPUT [WAVEFILE]
  echo "put Output $1"
  [ -n "${2:-}" ] && echo "put WaveFile \"$2\""
  echo "put Text \"$sentence\""
  echo "call SpeakPlus &0"
  echo "wait OnInputStreamEnd 30000"
}

# Registering and unregistering at once leaves the store as it was.
before=$(keys)
run register "$library" >/dev/null || fail "register failed"
[ -n "$(keys)" ] || fail "register wrote no key"
run unregister "$library" >/dev/null || fail "unregister failed"
[ "$(keys)" = "$before" ] || fail "unregister left keys behind: $(diff <(echo "$before") <(keys))"

run register "$library" >/dev/null || fail "registering again failed"
described=$(run describe MrmTTSLib.MrmTTSX) || fail "describe failed"
[ "$(grep -c '^  slot ' <<<"$described")" = 79 ] || fail "describe does not list slots 7-85"
[ "$(grep '^  slot ' <<<"$described" | head -1 | cut -d' ' -f4)" = 7 ] || fail "the first slot is not 7"
[ "$(sed -n '/^dispinterface IMrmTTSXEvents/,/^coclass/p' <<<"$described" | grep -c '^  dispid ')" = 15 ] ||
  fail "describe does not list 15 events"
[ "$(grep -c '^enum ' <<<"$described")" = 5 ] || fail "describe does not list 5 enumerations"

# The fake engine: events with SpeakPlus's stream number, in order, and an 11 kHz WAV.
SAPI_ENGINE=fake run run MrmTTSLib.MrmTTSX <(speak_script 1 "$work/fake.wav") >"$work/fake.txt" ||
  fail "the fake speak failed: $(cat "$work/fake.txt")"
stream=$(sed -n 's/^call SpeakPlus(&[0-9-]*) = 0 ; StreamNo=\([0-9]*\)$/\1/p' "$work/fake.txt")
[ -n "$stream" ] || fail "SpeakPlus gave no stream number: $(cat "$work/fake.txt")"
events=$(grep '^event [A-Za-z]* StreamNo=' "$work/fake.txt") || fail "the fake speak gave no speech events"
[ "$(head -1 <<<"$events")" = "event OnInputStreamStart StreamNo=$stream" ] || fail "the stream did not start first"
[ "$(tail -1 <<<"$events")" = "event OnInputStreamEnd StreamNo=$stream" ] || fail "the stream did not end last"
words=$(sed -n "s/^event OnWordBoundary StreamNo=$stream WordLength=[0-9]* WordOffset=\([0-9]*\)$/\1/p" <<<"$events" |
  tr '\n' ' ')
[ "$words" = "0 6 13 18 21 25 32 " ] || fail "word offsets are '$words'"
sentences=$(sed -n "s/^event OnSentenceBoundary StreamNo=$stream SentenceLength=[0-9]* SentenceOffset=\([0-9]*\)$/\1/p" \
  <<<"$events" | tr '\n' ' ')
[ "$sentences" = "0 13 " ] || fail "sentence offsets are '$sentences'"
[ "$(soxi -r "$work/fake.wav")" = 11025 ] || fail "the WAV is not 11025 Hz"

# espeak-ng: word events and more than a second of sound.
run run MrmTTSLib.MrmTTSX <(speak_script 1 "$work/espeak.wav") >"$work/espeak.txt" ||
  fail "the espeak-ng speak failed: $(cat "$work/espeak.txt")"
grep -q '^event OnWordBoundary ' "$work/espeak.txt" || fail "espeak-ng gave no word events"
awk -v d="$(soxi -D "$work/espeak.wav")" 'BEGIN { exit !(d > 1.0) }' || fail "the espeak-ng WAV is too short"

# The speaker output reaches the sound sink.
AUDIO_SINK_FILE=$work/sink.raw run run MrmTTSLib.MrmTTSX <(speak_script 0) >"$work/sink.txt" ||
  fail "the speaker speak failed: $(cat "$work/sink.txt")"
[ -s "$work/sink.raw" ] || fail "the sound sink stayed empty"

# The About window opens modally and closes when dismissed.
run --dismiss-after 300 run MrmTTSLib.MrmTTSX <(echo "call AboutBox") >/dev/null || fail "AboutBox failed"

# Replacing the output while the control speaks to the speaker (a changed format, the port set to
# itself, a saved property bag loaded) holds nothing up: the stream ends, and so does the next one.
port=$(echo 'get Port' | run run MrmTTSLib.MrmTTSX | sed -n 's/^get Port = "\(.*\)"$/\1/p')
[ -n "$port" ] || fail "the control names no port"
printf '%s\n' 'put OutputFormat 35' "save $work/bag.txt" | SAPI_ENGINE=fake run run MrmTTSLib.MrmTTSX >/dev/null ||
  fail "the property bag was not saved"
replacing_script() {
  echo 'put Text "one two three four five six seven eight nine ten eleven twelve thirteen fourteen"'
  echo 'call SpeakPlus &0'
  echo 'wait OnWordBoundary 30000'
  echo 'put OutputFormat 20'
  echo "put Port \"$port\""
  echo "load $work/bag.txt"
  echo 'call WaitUntilDone 2000'
  echo 'wait OnInputStreamEnd 30000'
  echo 'put Text "again"'  # the bag held no text
  echo 'call Speak'
  echo 'wait OnInputStreamEnd 30000'
}
SAPI_ENGINE=fake timeout 120 "$container" run MrmTTSLib.MrmTTSX <(replacing_script) >"$work/replaced.txt" \
  2>"$work/stderr" || fail "replacing the output while speaking failed or hung: $(tail -3 "$work/replaced.txt")"
[ "$(grep -c '^wait OnInputStreamEnd$' "$work/replaced.txt")" = 2 ] || fail "a stream did not end after the output changed"

run unregister "$library" >/dev/null || fail "the last unregister failed"
for id in 9AB12A9F-317E-4CF9-AC7C-91738851889E MrmTTSLib.MrmTTSX EF632F1B-B211-4C80-85A9-F98F02A26D58 \
  6B62E470-0C9F-4B4B-BE23-F9756F4FA07F 7F3BFBFD-144F-4FC7-8A2A-39639AD861AA; do
  ! grep -qiF "$id" "$REGISTRY_STORE" || fail "the store still names $id"
done
finish "mrmtts_container: all checks passed"
