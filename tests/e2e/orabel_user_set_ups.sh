#!/usr/bin/env bash
# Command-line renders started as users start long ones, whose set-up the program keeps: under
# `nohup` a hang-up does not end the render, nor does a Ctrl+C when the starter ignores SIGINT (a
# shell's background job); a render whose stdout and stderr are a pipe nobody reads any more ends
# whole with status 0 all the same; a link planted by another user in a sticky shared folder is not
# followed. Also: the engine is handed no tag as text, with the quoted-text voice on or off, and a
# link re-pointed at the document while it is rendered does not get the document replaced.
set -u
orabel="$1"
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/program"
# Long enough that the render is still going when the signal comes, short enough to finish.
for i in $(seq 1 150); do printf 'Line %d of a book that takes a while to render.\r\n' "$i"; done >"$work/book.txt"

# start [WRAPPER...] -- ARGUMENTS...: runs a hidden render in the background ($pid) with
# espeak-ng, under WRAPPER (nohup, a shell that ignores a signal), stdout and stderr to $work/log.
start() {
  local wrapper=()
  while [ "$1" != -- ]; do
    wrapper+=("$1")
    shift
  done
  shift
  (cd "$work" && exec "${wrapper[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    ORABEL_PROGRAM_DIR="$work/program" SAPI_ENGINE=espeak-ng "$orabel" /hidden "$@" >"$work/log" 2>&1) &
  pid=$!
}
# render ARGUMENTS...: a hidden render with espeak-ng in the foreground; stderr is the caller's.
render() {
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE=espeak-ng timeout 300 "$orabel" /hidden "$@")
}
ended() { ! kill -0 "$pid" 2>/dev/null; }
# awaited WHAT: waits for the started render's end (killed when it never comes); $status is its status.
awaited() {
  if ! wait_for 600 ended; then
    fail "$1: the render did not end"
    kill -KILL "$pid"
  fi
  wait "$pid"
  status=$?
}
writing_sound() {
  local temp
  for temp in "$work"/orabel_temp_*.wav; do
    [ -f "$temp" ] && [ "$(stat -c %s "$temp")" -gt 44 ] && return 0
  done
  return 1
}
# A WAV whose header counts every byte of sound it holds.
whole_wav() {
  [ -f "$1" ] && [ "$(head -c 4 "$1")" = RIFF ] &&
    python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
riff, = struct.unpack_from("<I", data, 4)
sys.exit(0 if riff == len(data) - 8 and len(data) > 100000 else 1)
EOF
}
no_temporaries() {
  local left
  left=$(cd "$work" && ls -d orabel_temp_* *.tmp.* 2>/dev/null)
  [ -z "$left" ] || fail "$1: temporary files left: $left"
}

# --- A signal the starter ignored stays ignored: the render goes on to its end.
ignored_signals() {
  local what wrapper signal status
  for what in "nohup, SIGHUP" "SIGINT ignored, SIGINT" "SIGHUP ignored by a shell, SIGHUP to the group"; do
    rm -f "$work/book.wav"
    case $what in
      nohup*) wrapper=(setsid nohup) signal=HUP ;;
      "SIGINT ignored"*) wrapper=(setsid sh -c 'trap "" INT; exec "$@"' sh) signal=INT ;;
      *) wrapper=(setsid sh -c 'trap "" HUP; exec "$@"' sh) signal=HUP ;;
    esac
    start "${wrapper[@]}" -- /wav "$work/book.txt" "$work/book.wav"
    wait_for 60 writing_sound || fail "$what: the render wrote no sound: $(cat "$work/log")"
    if [[ $what == *group ]]; then
      kill -s "$signal" -- "-$pid"
    else
      kill -s "$signal" "$pid"
      kill -s "$signal" "$pid"
    fi
    awaited "$what"
    [ "$status" -eq 0 ] || fail "$what: exit status $status, not 0: $(cat "$work/log")"
    whole_wav "$work/book.wav" || fail "$what: the WAV is not whole"
    no_temporaries "$what"
  done
}

# --- stdout and stderr a pipe whose reader is gone: the warning of a #REM line is dropped, and the
# render, WAV or MP3, ends whole with status 0.
closed_pipe() {
  local switch output status
  printf '#REM the script says more than it speaks\r\nA short script to render.\r\n' >"$work/script.txt"
  for switch in /wav /mp3; do
    output=$work/script.${switch#/}
    rm -f "$output"
    render "$switch" "$work/script.txt" "$output" 2>&1 | true
    status=${PIPESTATUS[0]}
    [ "$status" -eq 0 ] || fail "$switch to a closed pipe: exit status $status, not 0"
    [ -s "$output" ] || fail "$switch to a closed pipe: no $output"
    no_temporaries "$switch to a closed pipe"
  done
  # The same with the warning on a terminal-less stderr that works: it is written.
  render /wav "$work/script.txt" "$work/script.wav" 2>"$work/log"
  grep -q "no such keyword" "$work/log" || fail "the #REM line's warning is not on stderr: $(cat "$work/log")"
}

# --- Another user's link in a sticky folder that everyone may write is not followed.
shared_folder_links() {
  if [ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1; then
    echo "SKIP: shared_folder_links needs the superuser and a user nobody to plant another user's link"
    return
  fi
  local status
  printf 'A short text.\r\n' >"$work/short.txt"
  mkdir -p "$work/home" "$work/shared"
  chmod 1777 "$work/shared"
  printf 'the user keeps this\n' >"$work/home/bashrc"
  ln -s "$work/home/bashrc" "$work/shared/x.wav"
  chown -h nobody "$work/shared/x.wav"
  render /wav "$work/short.txt" "$work/shared/x.wav" 2>"$work/log"
  status=$?
  [ "$status" -eq 1 ] || fail "a planted link: exit status $status, not 1: $(cat "$work/log")"
  grep -q "Permission denied" "$work/log" || fail "a planted link: the message says no why: $(cat "$work/log")"
  [ "$(cat "$work/home/bashrc")" = "the user keeps this" ] || fail "the file a planted link leads to was replaced"
  [ -L "$work/shared/x.wav" ] || fail "the planted link is gone"
  [ "$(ls -A "$work/shared" | tr '\n' ' ')" = "x.wav " ] || fail "written into the shared folder: $(ls -A "$work/shared")"
  # The user's own link there is followed.
  rm "$work/shared/x.wav"
  ln -s "$work/home/own.wav" "$work/shared/x.wav"
  render /wav "$work/short.txt" "$work/shared/x.wav" 2>"$work/log" ||
    fail "the user's own link in the shared folder: $(cat "$work/log")"
  [ -s "$work/home/own.wav" ] || fail "the user's own link in the shared folder was not followed"
}

# --- Tags with quoted attributes in lines with dialogue: the engine is handed none of them as text,
# so each line sounds as the same line without its tags, with the quoted-text voice on and off.
quoted_tags() {
  local setting line bare tagged name
  local lines=(
    '<BOOKMARK MARK="one"/>She ran to warn the others. "Tie the boats!" she shouted.|She ran to warn the others. "Tie the boats!" she shouted.'
    "She ran. <BOOKMARK MARK='two'/>\"Tie the boats!\" she shouted.|She ran. \"Tie the boats!\" she shouted."
    '"Tie the boats!"<BOOKMARK MARK="three"/> she shouted.<!-- a "note" -->|"Tie the boats!" she shouted.'
  )
  for setting in VoiceForQuoted=True VoiceForQuoted=False; do
    printf '[Settings]\r\n%s\r\n' "$setting" >"$work/program/orabel.ini"
    for line in "${lines[@]}"; do
      printf '%s\r\n' "${line%%|*}" >"$work/tagged.txt"
      printf '%s\r\n' "${line#*|}" >"$work/bare.txt"
      for name in tagged bare; do
        render /wav "$work/$name.txt" "$work/$name.wav" 2>"$work/log" ||
          fail "$setting: $name render failed: $(cat "$work/log")"
      done
      tagged=$(stat -c %s "$work/tagged.wav")
      bare=$(stat -c %s "$work/bare.wav")
      [ "$tagged" -eq "$bare" ] ||
        fail "$setting: '${line%%|*}' lasts $tagged bytes, without its tags $bare: a tag was spoken"
    done
  done
}

# --- The output is a link re-pointed at the document while the render runs: the document stays,
# the audio is kept beside the link, and the render reports it (status 2).
document_relinked() {
  local status
  cp "$work/book.txt" "$work/doc.txt"
  ln -sfn "$work/elsewhere.wav" "$work/out.wav"
  start -- /wav "$work/doc.txt" "$work/out.wav"
  wait_for 60 writing_sound || fail "the render wrote no sound: $(cat "$work/log")"
  ln -sfn "$work/doc.txt" "$work/out.wav"
  awaited "a link re-pointed at the document"
  [ "$status" -eq 2 ] || fail "a link re-pointed at the document: exit status $status, not 2: $(cat "$work/log")"
  cmp -s "$work/doc.txt" "$work/book.txt" || fail "the document was replaced by the audio"
  grep -q "document" "$work/log" || fail "the message does not name the reason: $(cat "$work/log")"
  whole_wav "$work/out (2).wav" || fail "the audio was not kept beside the link: $(ls "$work")"
  no_temporaries "a link re-pointed at the document"
}

sections ignored_signals closed_pipe shared_folder_links quoted_tags document_relinked
finish "renders keep what their starter set up"
