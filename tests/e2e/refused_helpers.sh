#!/usr/bin/env bash
# Helpers that let the work down part-way never turn into a success or an abort. An MP3 encoder
# that stops taking the sound it is fed and ends with status 0 fails the render (status 2, a line
# saying so, the audio kept as WAV, an old MP3 untouched); one that takes it all replaces the MP3.
# A thread the system will not give (CORE_REFUSED_THREADS makes its start fail as at the limit of
# processes) fails the render or read-aloud that needed it with status 2 and a line saying why, and a
# speech control's job with an error code while its container goes on; nothing aborts.
#
#   refused_helpers.sh ORABEL COM_CONTAINER LIBMRMTTSLIB
set -u
orabel=$1
container=$2
library=$3
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/program" "$work/empty-path"
printf 'A short document.\r\n' >"$work/short.txt"
for i in $(seq 1 60); do printf 'Line %d of a document long enough to outgrow the encoder'"'"'s input.\r\n' "$i"; done \
  >"$work/long.txt"

# render ENGINE ARGUMENTS...: a hidden run of the speech program; its stderr in $work/log, its
# status in $status. The outer limit only keeps a hang from stalling the suite.
render() {
  local engine=$1
  shift
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE="$engine" AUDIO_SINK_FILE="$work/sink.wav" timeout 300 "$orabel" /hidden "$@" >"$work/log" 2>&1)
  status=$?
}

aborted() { grep -q "terminate called\|Aborted\|core dumped" "$work/log"; }
is_wav() { [ -f "$1" ] && [ "$(head -c 4 "$1")" = RIFF ] && [ "$(stat -c %s "$1")" -gt 1000 ]; }

# An encoder stand-in in the program folder (found before one on PATH) that reads BYTES of the
# sound ("all": every byte), writes a few bytes of MP3 and ends with status 0.
encoder_taking() {
  local take=$1
  local read_it="cat >/dev/null"
  [ "$take" = all ] || read_it="head -c $take >/dev/null"
  printf '#!/bin/sh\nfor last; do :; done\n%s\nprintf "ID3 a few frames" >"$last"\nexit 0\n' "$read_it" \
    >"$work/program/lame"
  chmod +x "$work/program/lame"
}

encoder_takes_part() {
  # document|bytes the encoder reads|status|MP3 replaced
  # The short document's sound fits the socket's buffer: every write is taken, and only the unread
  # sound left behind tells that the encoder stopped early.
  local cases=(
    "long|20000|2|no"
    "short|1000|2|no"
    "long|all|0|yes"
  )
  local row document take expected replaced what
  for row in "${cases[@]}"; do
    IFS='|' read -r document take expected replaced <<<"$row"
    what="the encoder reads $take bytes of $document.txt"
    rm -f "$work"/out.* "$work"/orabel_temp_*
    echo "the old mp3" >"$work/out.mp3"
    encoder_taking "$take"
    render fake /mp3 "$work/$document.txt" "$work/out.mp3"
    [ "$status" = "$expected" ] || fail "$what: status $status: $(cat "$work/log")"
    aborted && fail "$what: aborted: $(cat "$work/log")"
    if [ "$replaced" = yes ]; then
      [ "$(cat "$work/out.mp3")" = "ID3 a few frames" ] || fail "$what: the MP3 was not replaced"
      [ -e "$work/out.wav" ] && fail "$what: a WAV was kept beside a whole MP3"
      [ -s "$work/log" ] && fail "$what: a whole render wrote to stderr: $(cat "$work/log")"
    else
      [ "$(cat "$work/out.mp3")" = "the old mp3" ] || fail "$what: the old MP3 was replaced"
      is_wav "$work/out.wav" || fail "$what: the audio was not kept as out.wav: $(ls "$work")"
      grep -q "out.mp3 -> .*out.wav (the mp3 encoder stopped taking the audio before its end)" "$work/log" ||
        fail "$what: no line says why: $(cat "$work/log")"
    fi
    [ -z "$(find "$work" -maxdepth 1 -name 'orabel_temp_*')" ] || fail "$what: temporary files were left"
  done
  rm -f "$work/program/lame"
}

render_without_thread() {
  # refused threads|engine|switch|output|what stderr says
  local cases=(
    "voice|fake|/wav|out.wav|the system gave no thread"
    "voice|espeak-ng|/wav|out.wav|the system gave no thread"
    "all|fake|/wav|out.wav|the system gave no thread"
    "audio mixer|fake|/play||the system gave no thread"
  )
  local row refused engine switch output says what
  for row in "${cases[@]}"; do
    IFS='|' read -r refused engine switch output says <<<"$row"
    what="$switch on $engine without a thread for: $refused"
    rm -f "$work"/out.* "$work"/orabel_temp_*
    echo "the old recording" >"$work/out.wav"
    CORE_REFUSED_THREADS="$refused" render "$engine" "$switch" "$work/short.txt" ${output:+"$work/$output"}
    [ "$status" = 2 ] || fail "$what: status $status: $(cat "$work/log")"
    aborted && fail "$what: aborted: $(cat "$work/log")"
    grep -q "$says" "$work/log" || fail "$what: no line says why: $(cat "$work/log")"
    [ "$(cat "$work/out.wav")" = "the old recording" ] || fail "$what: the old output was replaced"
    [ -z "$(find "$work" -maxdepth 1 -name 'orabel_temp_*')" ] || fail "$what: temporary files were left"
  done
}

control_without_thread() {
  control_env fake
  export QT_QPA_PLATFORM=offscreen AUDIO_SINK_FILE="$work/sink.wav"
  "$container" register "$library" >/dev/null 2>&1 || fail "register failed"
  local code_of_no_thread=-2147024882 # 0x8007000E
  # refused threads|output of the speak
  local cases=(
    "audio mixer|device"
    "voice|device"
    "voice|file"
  )
  local row refused output what out
  for row in "${cases[@]}"; do
    IFS='|' read -r refused output <<<"$row"
    what="a speak to the $output without a thread for: $refused"
    rm -f "$work/job.wav"
    {
      if [ "$output" = file ]; then
        printf '%s\n' "put Output 1" "put WaveFile \"$work/job.wav\""
      else
        printf '%s\n' "put Output 0"
      fi
      printf '%s\n' "put ASynchronous false" "put Text \"Hello there.\"" "call SpeakPlus &0" "put Volume 40" \
        "get Volume"
    } >"$work/script"
    out=$(CORE_REFUSED_THREADS="$refused" timeout 120 "$container" run MrmTTSLib.MrmTTSX "$work/script" \
      </dev/null 2>"$work/log")
    grep -q "^call SpeakPlus(&[0-9-]*) = $code_of_no_thread" <<<"$out" || fail "$what: the call answered: $out"
    grep -qxF "get Volume = 40" <<<"$out" || fail "$what: the container did not go on: $out"
    aborted && fail "$what: aborted: $(cat "$work/log")"
    [ -e "$work/job.wav" ] && fail "$what: a wave file was written"
  done
  # Without the refusal the same container speaks.
  printf '%s\n' "put Output 0" "put ASynchronous false" "put Text \"Hello there.\"" "call SpeakPlus &0" \
    >"$work/script"
  out=$(timeout 120 "$container" run MrmTTSLib.MrmTTSX "$work/script" </dev/null 2>"$work/log")
  grep -q "^call SpeakPlus(&[0-9-]*) = 0" <<<"$out" || fail "an ordinary speak answered: $out"
}

sections encoder_takes_part render_without_thread control_without_thread
finish "refused helpers: all ok"
