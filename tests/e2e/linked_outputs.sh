#!/usr/bin/env bash
# Outputs named through links, as in a home folder of links to files kept elsewhere: a render from
# the command line and a speech control's wave file write the file the link leads to, every name of
# a file with several names sees the new audio, the links stay links and nothing is left beside them.
#
#   linked_outputs.sh ORABEL COM_CONTAINER LIBMRMTTSLIB
set -u
orabel=$1
container=$2
library=$3
. "$(dirname "$0")/checks.sh"
export REGISTRY_STORE=$work/registry.store XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
unset AUDIO_SINK_FILE

mkdir -p "$work/program" "$work/home" "$work/store"
printf 'Hello through a link.\r\nA second line.\r\n' >"$work/doc.txt"
render() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" SAPI_ENGINE=fake \
    timeout 120 "$orabel" /hidden "$@" >"$work/log" 2>&1
}
is_wav() { [ -f "$1" ] && [ "$(head -c 4 "$1")" = RIFF ] && [ "$(stat -c %s "$1")" -gt 1000 ]; }
# Only the names the case made are left in both folders.
only_left() {
  local left
  left=$(cd "$work" && find home store -mindepth 1 | sort | tr '\n' ' ')
  [ "$left" = "$*" ] || fail "left in the folders: '$left', expected '$*'"
}
fresh() { rm -rf "$work/home"/* "$work/store"/*; }

# A WAV render through a relative link to a file in another folder, through a chain of links, and
# to a file not made yet.
for chain in "../store/real.wav" "mid.wav"; do
  fresh
  echo old >"$work/store/real.wav"
  chmod 640 "$work/store/real.wav"
  ln -s ../store/real.wav "$work/home/mid.wav"
  [ "$chain" = mid.wav ] && ln -s mid.wav "$work/home/link.wav" || ln -s "$chain" "$work/home/link.wav"
  render /wav "$work/doc.txt" "$work/home/link.wav" || fail "render to link.wav -> $chain failed: $(cat "$work/log")"
  [ -L "$work/home/link.wav" ] || fail "link.wav -> $chain is no longer a link"
  is_wav "$work/store/real.wav" || fail "real.wav did not get the audio through link.wav -> $chain"
  [ "$(stat -c %a "$work/store/real.wav")" = 640 ] || fail "real.wav lost its permissions"
  only_left "home/link.wav home/mid.wav store/real.wav "
done
fresh
ln -s ../store/new.wav "$work/home/link.wav"
render /wav "$work/doc.txt" "$work/home/link.wav" || fail "render to a link to no file failed: $(cat "$work/log")"
is_wav "$work/store/new.wav" || fail "the file the link names was not made"
only_left "home/link.wav store/new.wav "

# A WAV render to one of two names of a file: both see the audio, still one file.
fresh
echo old >"$work/store/real2.wav"
ln "$work/store/real2.wav" "$work/home/hard2.wav"
inode=$(stat -c %i "$work/store/real2.wav")
render /wav "$work/doc.txt" "$work/home/hard2.wav" || fail "render to a hard link failed: $(cat "$work/log")"
is_wav "$work/store/real2.wav" || fail "the other name of the file kept the old contents"
cmp -s "$work/store/real2.wav" "$work/home/hard2.wav" || fail "the two names differ"
[ "$(stat -c %i:%h "$work/home/hard2.wav")" = "$inode:2" ] || fail "the names are no longer one file"
only_left "home/hard2.wav store/real2.wav "

# An MP3 render through a link, when the encoder is there.
if command -v lame >/dev/null; then
  fresh
  echo old >"$work/store/real.mp3"
  ln -s ../store/real.mp3 "$work/home/link.mp3"
  render /mp3 "$work/doc.txt" "$work/home/link.mp3" || fail "MP3 render to a link failed: $(cat "$work/log")"
  [ -L "$work/home/link.mp3" ] || fail "link.mp3 is no longer a link"
  [ "$(stat -c %s "$work/store/real.mp3")" -gt 100 ] || fail "real.mp3 did not get the audio"
  only_left "home/link.mp3 store/real.mp3 "
fi

# A link into a missing folder: the render does not start, says why, and changes nothing.
fresh
ln -s ../missing/real.wav "$work/home/lost.wav"
render /wav "$work/doc.txt" "$work/home/lost.wav"
[ $? -eq 1 ] || fail "a render to a link into a missing folder did not refuse to start: $(cat "$work/log")"
grep -q "lost.wav: the folder its link leads to does not exist" "$work/log" ||
  fail "the render did not say why: $(cat "$work/log")"
[ ! -e "$work/missing" ] || fail "the missing folder was made"
only_left "home/lost.wav "

# A speech control's wave file through a link.
"$container" register "$library" >/dev/null 2>"$work/stderr" || fail "register failed: $(cat "$work/stderr")"
fresh
echo old >"$work/store/control.wav"
ln -s ../store/control.wav "$work/home/control.wav"
printf '%s\n' 'put Output 1' "put WaveFile \"$work/home/control.wav\"" 'put Text "Hello through a link."' \
  'call SpeakPlus &0' 'wait OnInputStreamEnd 30000' >"$work/script"
SAPI_ENGINE=fake timeout 120 "$container" run MrmTTSLib.MrmTTSX "$work/script" >"$work/control.txt" 2>&1 ||
  fail "the control's speak into a linked wave file failed: $(tail -3 "$work/control.txt")"
[ -L "$work/home/control.wav" ] || fail "the control's wave file is no longer a link"
is_wav "$work/store/control.wav" || fail "the control's audio did not reach the linked file"
only_left "home/control.wav store/control.wav "
"$container" unregister "$library" >/dev/null 2>&1

finish "linked_outputs: all checks passed"
