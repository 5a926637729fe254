#!/usr/bin/env bash
# Every voice of the espeak-ng voice table speaks with the installed espeak-ng, in the speech program
# (a hidden WAV render) and through the speech control (SpeakPlus into a WAV file, with word
# events), and the program lists exactly the voices of its table that espeak-ng lists. A voice
# espeak-ng does not have (a token of the registry store) is an error in both, never silence
# reported as success. Text with characters espeak-ng 1.51 misreads is spoken whole.
#
#   espeak_voices.sh ORABEL COM_CONTAINER LIBMRMTTSLIB
set -u
orabel=$1
container=$2
library=$3
. "$(dirname "$0")/checks.sh"
speech_env

# The voice table: the name the speech program shows, then the control's description.
voices=(
  "English US Male|eSpeak NG English (America), male"
  "English US Female|eSpeak NG English (America), female"
  "English GB Male|eSpeak NG English (Great Britain), male"
  "English GB Female|eSpeak NG English (Great Britain), female"
  "Italian Male|eSpeak NG Italian, male"
  "Italian Female|eSpeak NG Italian, female"
  "French Male|eSpeak NG French (France), male"
  "French Female|eSpeak NG French (France), female"
  "German Male|eSpeak NG German, male"
  "German Female|eSpeak NG German, female"
  "Spanish Male|eSpeak NG Spanish (Spain), male"
  "Spanish Female|eSpeak NG Spanish (Spain), female"
  "Portuguese Brazil Male|eSpeak NG Portuguese (Brazil), male"
  "Dutch Male|eSpeak NG Dutch, male"
)
sentence="Hello there, this is one of our voices."

render() {  # DOCUMENT OUTPUT: a hidden WAV render; its stderr in $work/log
  timeout 120 "$orabel" /hidden /wav "$1" "$2" >"$work/log" 2>&1
}
control_speak() {  # VOICE WAV TEXT: the container's transcript on stdout
  {
    echo "put Voice \"$1\""
    echo "put Output 1"
    echo "put WaveFile \"$2\""
    echo "put Text \"$3\""
    echo "put ASynchronous ${ASYNCHRONOUS:-true}"
    echo "call SpeakPlus &0"
    echo "wait OnInputStreamEnd 60000"
    echo "call WaitUntilDone 60000"
  } >"$work/script"
  timeout 120 "$container" run MrmTTSLib.MrmTTSX "$work/script" 2>"$work/stderr"
}

"$container" register "$library" >/dev/null 2>&1 || fail "the control could not be registered"
for entry in "${voices[@]}"; do
  name=${entry%%|*}
  description=${entry#*|}
  printf '#VOICE %s\r\n%s\r\n' "$name" "$sentence" >"$work/doc.txt"
  render "$work/doc.txt" "$work/program.wav"
  status=$?
  [ $status -eq 0 ] || fail "$name: the render ended with status $status: $(cat "$work/log")"
  [ -s "$work/log" ] && fail "$name: the render wrote to stderr: $(cat "$work/log")"
  longer_than "$work/program.wav" 1.0 || fail "$name: the speech program's WAV is under a second"

  control_speak "$description" "$work/control.wav" "$sentence" >"$work/control.txt"
  grep -q '^call SpeakPlus(&[0-9-]*) = 0 ' "$work/control.txt" || fail "$name: SpeakPlus failed: $(cat "$work/control.txt")"
  words=$(grep -c '^event OnWordBoundary ' "$work/control.txt")
  [ "$words" -ge 6 ] || fail "$name: the control gave $words word events"
  longer_than "$work/control.wav" 1.0 || fail "$name: the control's WAV is under a second"
done

# The voices the speech program lists are espeak-ng's own: the tokens it wrote to the registry store
# are those of the table whose language espeak-ng lists (or its primary language, which the program
# falls back to) with a variant espeak-ng lists (or, for a female voice, any female variant). The
# program reads that list from its synthesis worker, never from espeak-ng in its own process.
table=(ESPEAK_EN_US_M:en-us: ESPEAK_EN_US_F:en-us:f3 ESPEAK_EN_GB_M:en-gb: ESPEAK_EN_GB_F:en-gb:f2
  ESPEAK_IT_M:it: ESPEAK_IT_F:it:f3 ESPEAK_FR_M:fr-fr: ESPEAK_FR_F:fr-fr:f2 ESPEAK_DE_M:de: ESPEAK_DE_F:de:f3
  ESPEAK_ES_M:es: ESPEAK_ES_F:es:f2 ESPEAK_PT_BR_M:pt-br: ESPEAK_NL_M:nl:)
voices_are_espeaks() {  # WHAT: the tokens of $REGISTRY_STORE against espeak-ng's lists
  local languages variants female expected listed
  languages=$(espeak-ng --voices | awk 'NR > 1 { print $2 }'
    espeak-ng --voices | grep -oE '\([a-z0-9-]+ [0-9]+\)' | tr -d '(' | cut -d' ' -f1)
  variants=$(espeak-ng --voices=variant | awk 'NR > 1 { sub(".*/", "", $5); print $5 }')
  female=$(espeak-ng --voices=variant | awk 'NR > 1 && $3 ~ /F$/' | head -1)
  expected=$(for entry in "${table[@]}"; do
    IFS=: read -r token language variant <<<"$entry"
    grep -qxF "$language" <<<"$languages" || grep -qxF "${language%%-*}" <<<"$languages" || continue
    [ -z "$variant" ] || grep -qxF "$variant" <<<"$variants" || [ -n "$female" ] || continue
    echo "$token"
  done | sort)
  listed=$(grep -aE '^key.*\\Voices\\Tokens\\ESPEAK_[A-Z_]+$' "$REGISTRY_STORE" | sed 's/.*\\//' | sort)
  [ -n "$expected" ] && [ "$listed" = "$expected" ] ||
    fail "$1: the program's voices are not espeak-ng's: listed $(echo $listed), espeak-ng has $(echo $expected)"
}
voices_are_espeaks "the installed espeak-ng"

# A voice of the registry store that espeak-ng does not have, written before the store's end line.
broken_token='HKEY_LOCAL_MACHINE\SOFTWARE\Speech\Voices\Tokens\BROKEN'
{
  grep -av '^end$' "$REGISTRY_STORE"
  printf 'key\t%s\n' "$broken_token"
  printf 'value\t1\t%s\t%s%%00\n' "" "A voice espeak-ng does not have" Engine espeak-ng VoiceSpec xx-none
  printf 'key\t%s\\Attributes\n' "$broken_token"
  printf 'value\t1\t%s\t%s%%00\n' Name "Broken Voice" Gender Male Language 409
  echo end
} >"$work/store" && mv "$work/store" "$REGISTRY_STORE"
printf 'Something before.\r\n#VOICE Broken Voice\r\n%s\r\n' "$sentence" >"$work/broken.txt"
echo "an old file" >"$work/broken.wav"
render "$work/broken.txt" "$work/broken.wav"
status=$?
[ $status -eq 2 ] || fail "the render with a refused voice ended with status $status"
grep -q '^orabel: Broken Voice: ' "$work/log" || fail "the render did not say which voice failed: $(cat "$work/log")"
[ "$(cat "$work/broken.wav")" = "an old file" ] || fail "the failed render replaced the output"

# The control: a synchronous speak answers 0x80045059, an asynchronous one's wait does.
for asynchronous in false true; do
  ASYNCHRONOUS=$asynchronous control_speak "A voice espeak-ng does not have" "$work/broken.wav" "$sentence" \
    >"$work/control.txt"
  # Reported once: by the synchronous speak itself, or by the wait after an asynchronous one.
  reported=$(grep -E '^call (SpeakPlus|WaitUntilDone)\(' "$work/control.txt" | grep -cE '\) = -2147200935( |$)')
  [ "$reported" = 1 ] || fail "asynchronous $asynchronous: 0x80045059 was not reported once: $(cat "$work/control.txt")"
  grep -q '^event OnInputStreamEnd ' "$work/control.txt" || fail "asynchronous $asynchronous: the job had no end event"
  grep -q '^event OnWordBoundary ' "$work/control.txt" && fail "asynchronous $asynchronous: a refused voice gave word events"
  [ "$(cat "$work/broken.wav")" = "an old file" ] || fail "asynchronous $asynchronous: the failed job replaced the WAV file"
done
# Three jobs that fail one after the other (queued while paused) leave the old file as it was, and
# only their control hears of it: a second control's speak and wait succeed meanwhile.
printf '%s\n' 'put Voice "A voice espeak-ng does not have"' "put Output 1" "put WaveFile \"$work/broken.wav\"" \
  "put Text \"$sentence\"" "call Pause" "call SpeakPlus &0" "call SpeakPlus &0" "call SpeakPlus &0" "call Resume" \
  "use B" "put Output 1" "put WaveFile \"$work/other.wav\"" "put Text \"$sentence\"" "call SpeakPlus &0" \
  "call WaitUntilDone 60000" "use main" "call WaitUntilDone 60000" >"$work/script"
timeout 120 "$container" run MrmTTSLib.MrmTTSX "$work/script" >"$work/control.txt" 2>"$work/stderr"
grep -qE '^B: call WaitUntilDone\(60000\) = 0( |$)' "$work/control.txt" &&
  grep -qE '^call WaitUntilDone\(60000\) = -2147200935( |$)' "$work/control.txt" ||
  fail "the failure did not reach only its own control: $(cat "$work/control.txt")"
[ "$(cat "$work/broken.wav")" = "an old file" ] || fail "one of three failed jobs replaced the WAV file"
longer_than "$work/other.wav" 1.0 || fail "the second control's job was not spoken"

# Characters espeak-ng 1.51 reads or writes outside its memory on (Tamil digits, a Gujarati sign,
# Hangul Jamo) reach neither program: the text around them is spoken.
printf 'Invoice \xe0\xaf\xa7\xe0\xaf\xa8 is due, sign \xe0\xab\xbe and \xe1\x86\x80\xe1\x86\xa8 end.\r\n' >"$work/unsafe.txt"
render "$work/unsafe.txt" "$work/unsafe.wav" || fail "the render of misread characters failed: $(cat "$work/log")"
longer_than "$work/unsafe.wav" 1.5 || fail "the render of misread characters is too short"
control_speak "eSpeak NG English (America), male" "$work/unsafe-control.wav" "$(tr -d '\r\n' <"$work/unsafe.txt")" >"$work/control.txt"
grep -q '^call SpeakPlus(&[0-9-]*) = 0 ' "$work/control.txt" || fail "the control's speak of misread characters failed"
[ "$(grep -c '^event OnWordBoundary ' "$work/control.txt")" -ge 6 ] || fail "the control's misread characters lost words"

# espeak-ng's data without its Dutch voice (espeak-ng takes $ESPEAK_DATA_PATH): the program, with a
# registry store of its own, leaves Dutch out, says so, and lists the rest.
data=$(espeak-ng --version | sed -n 's/.*Data at: //p')
[ -d "$data/lang" ] || fail "espeak-ng did not say where its data is: $(espeak-ng --version)"
mkdir -p "$work/espeak/espeak-ng-data"
for entry in "$data"/*; do [ "${entry##*/}" = lang ] || ln -s "$entry" "$work/espeak/espeak-ng-data/"; done
cp -r "$data/lang" "$work/espeak/espeak-ng-data/" && rm "$work/espeak/espeak-ng-data/lang/gmw/nl" ||
  fail "the trimmed copy of espeak-ng's data could not be made"
store=$REGISTRY_STORE
export ESPEAK_DATA_PATH=$work/espeak REGISTRY_STORE=$work/trimmed.store
printf '%s\r\n' "$sentence" >"$work/doc.txt"
render "$work/doc.txt" "$work/trimmed.wav" || fail "the render without Dutch failed: $(cat "$work/log")"
grep -qx "orabel: espeak-ng offers no voice for Dutch Male (nl): it is left out" "$work/log" ||
  fail "the render did not say Dutch is left out: $(cat "$work/log")"
voices_are_espeaks "espeak-ng without Dutch"
grep -aq 'ESPEAK_NL_M' "$REGISTRY_STORE" && fail "Dutch is still listed"
unset ESPEAK_DATA_PATH
REGISTRY_STORE=$store

"$container" unregister "$library" >/dev/null 2>&1
finish "every voice speaks; a refused voice fails in both programs; misread characters never reach espeak-ng"
