#!/usr/bin/env bash
# Command-line renders give the same bytes from one build to the next: each row renders a document
# with the given engine and settings, and the SHA-256 of every output file must match the table;
# every output file has the permissions of any new file of the user.
# Run with UPDATE=1 to print the table for the present build instead of checking it.
set -u
orabel="$1"
timeout_bin="$(command -v timeout)"
. "$(dirname "$0")/checks.sh"

mkdir -p "$work/docs"
printf 'Hello from the command line.\r\nA second line.\r\n' >"$work/docs/two-lines.txt"
printf 'First part, spoken at once.\r\n#BREAK\r\nSecond part after the break.\r\nAnd its last line.\r\n' \
  >"$work/docs/parts.txt"
printf 'A line with <silence msec="300"/> a pause.\nLinux line ends\nand "quoted text" too.\n' \
  >"$work/docs/tags.txt"

# row: name | engine | settings lines ("Key=Value;Key=Value") | document | output format
rows=(
  "fake-wav|fake||two-lines.txt|wav"
  "fake-silence-full-volume|fake|AddInitialAndFinalSilence=True;AlwaysSaveAudioWithMaxVolume=True|tags.txt|wav"
  "fake-quiet|fake|AlwaysSaveAudioWithMaxVolume=False;Volume=30|tags.txt|wav"
  "fake-break-parts|fake|SplitMp3Size=5|parts.txt|wav"
  "espeak-wav|espeak-ng||two-lines.txt|wav"
  "espeak-tags|espeak-ng|TAGValidityOnlyForCurrentLine=False|tags.txt|wav"
  "espeak-silence|espeak-ng|AddInitialAndFinalSilence=True|two-lines.txt|wav"
  "fake-mp3|fake||two-lines.txt|mp3"
)

# name=sha256 of each row's output: every file under the output folder, by relative path.
declare -A expected=(
  [fake-wav]=5355eba56ad4056c54608d8e1866504ce37de7aa25063f17e746a4c186a0ec1d
  [fake-silence-full-volume]=11ca168a418227188665f75c51a4d0a865a7be6d68cc2eb6945a9841930b085e
  [fake-quiet]=5ed64a1d1864e7b8b2f027eb9e3f8b189b4008ec86997df91e64e5b7bfe20010
  [fake-break-parts]=27bdae27d0ad64bbe68034238560e17c33e722efc9e5711f448a2692e7d7ad56
  [espeak-wav]=860be3144c0058aead2900ca6ac7e6dabdc44e032aa30cde3f9138b346afdfb9
  [espeak-tags]=d02fb5038a48c2f46b8803e40f1a67e4211181b0c13ece0036b7f2d2953e457d
  [espeak-silence]=fc71debc80aec6ce433efc7ff7fa35be156715c6f4c340a0e67eceb4294f7e90
  [fake-mp3]=fa866d97cbccd64e7fef4964691dc123a312902d402bb3a157606c65c7f4a351
)

render() {  # engine settings document format -> prints the digest of everything it wrote
  local engine="$1" settings="$2" document="$3" format="$4"
  rm -rf "$work/program" "$work/out"
  mkdir -p "$work/program" "$work/out"
  if [ -n "$settings" ]; then
    printf '[Settings]\r\n%s\r\n' "${settings//;/$'\r\n'}" >"$work/program/orabel.ini"
  fi
  (cd "$work/out" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE="$engine" "$timeout_bin" 120 "$orabel" /hidden "/$format" "$work/docs/$document" \
    "$work/out/render.$format" >"$work/log" 2>&1) || return 1
  (cd "$work/out" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum | sha256sum | cut -d' ' -f1)
}

for row in "${rows[@]}"; do
  IFS='|' read -r name engine settings document format <<<"$row"
  if [ "$format" = mp3 ] && ! command -v lame >/dev/null; then continue; fi
  digest="$(render "$engine" "$settings" "$document" "$format")" || {
    fail "$name did not render: $(cat "$work/log")"
    continue
  }
  # Output files are the user's: they get the permissions of any new file, not private ones.
  want_mode="$(printf '%o' $((0666 & ~$(umask))))"
  while IFS= read -r -d '' file; do
    [ "$(stat -c %a "$file")" = "$want_mode" ] || fail "$name wrote $file with mode $(stat -c %a "$file"), not $want_mode"
  done < <(find "$work/out" -type f -print0)
  if [ "${UPDATE:-0}" = 1 ]; then
    echo "  [$name]=$digest"
  elif [ "${expected[$name]:-}" != "$digest" ]; then
    fail "$name rendered other bytes ($digest, expected ${expected[$name]:-none})"
    (cd "$work/out" && find . -type f -exec ls -l {} +)
  fi
done

# A longer document renders to the same bytes run after run, whenever the engine's worker gets
# each request: it speaks the line it expects next while the program writes the last one's sound,
# and a guess that does not come true must leave no trace in what follows. Its lines are plain
# sentences, paragraphs longer than one piece of 1024 characters, quoted text, numbers, tags that
# stay in force and blank lines.
for paragraph in $(seq 1 5); do
  printf 'Chapter %d. The river ran past the mill, and the miller counted %d sacks before noon.\n' "$paragraph" $((paragraph * 37))
  printf '"Is it late?" asked the child. <RATE SPEED="%d"/>Nobody answered, and the wind went on.\n' $((paragraph % 3))
  for sentence in $(seq 1 14); do
    printf 'Sentence %d of paragraph %d goes on about fields, roads and weather, never in a hurry. ' "$sentence" "$paragraph"
  done
  printf '\n\n'
done >"$work/docs/book.txt"
words=$(wc -w <"$work/docs/book.txt")
[ "$words" -ge 1000 ] || fail "the long document has only $words words"
printf '[Settings]\r\nTAGValidityOnlyForCurrentLine=False\r\n' >"$work/book.ini"
# The engine's worker is retired after a second idle: a render must keep it from its first line to
# its last, also when the program is stopped (Ctrl+Z) for longer than that between two lines, as
# the second run is, several times; a new worker's engine would start from a fresh state.
rendered_part() {  # true once the render's temporary WAV holds some of its lines
  [ -n "$(find "$work/out" -name 'orabel_temp_*.wav' -size +20k 2>/dev/null)" ]
}
digests=()
for run in 1 2 3; do
  rm -rf "$work/program" "$work/out"
  mkdir -p "$work/program" "$work/out"
  cp "$work/book.ini" "$work/program/orabel.ini"
  (cd "$work/out" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORABEL_PROGRAM_DIR="$work/program" \
    SAPI_ENGINE=espeak-ng SAPI_WORKER_IDLE_SECONDS=1 SAPI_WORKER_TRACE="$work/trace.$run" "$timeout_bin" 600 "$orabel" /hidden /wav \
    "$work/docs/book.txt" "$work/out/book.wav" >"$work/log" 2>&1) &
  render=$!
  if [ "$run" = 2 ]; then
    wait_for 300 rendered_part || fail "the stopped render wrote nothing"
    program=$(ps -o pid= --ppid "$render" | head -n 1)  # the program under timeout
    for stop in 1 2 3 4 5 6; do
      kill -STOP $program 2>/dev/null || break  # the render may be done
      sleep 1.5  # longer than the idle limit, stopped
      kill -CONT $program
      sleep 0.$stop
    done
  fi
  wait "$render" || fail "run $run of the long document failed: $(cat "$work/log")"
  digests+=("$(md5sum <"$work/out/book.wav" | cut -d' ' -f1) $(stat -c %s "$work/out/book.wav")")
done
[ "$(printf '%s\n' "${digests[@]}" | sort -u | wc -l)" = 1 ] ||
  fail "three renders of the long document differ (the second stopped meanwhile): $(printf '%s; ' "${digests[@]}")"
# Each line is synthesised once: the engine's guess of the next line is the line the render asks
# for next (same text, voice, rate, volume, pitch and marks), so none is spoken for nothing.
for run in 1 2 3; do
  grep -qx 'guess taken' "$work/trace.$run" || fail "run $run never used the guess of its next line"
  dropped=$(grep -cx 'guess dropped' "$work/trace.$run")
  [ "$dropped" = 0 ] || fail "run $run spoke $dropped guesses of its next line for nothing"
done

finish "all renders gave the recorded bytes"
