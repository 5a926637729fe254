#!/usr/bin/env bash
# Command-line renders of the benchmarks' book in each of its layouts, with espeak-ng:
#  - guesses: the engine's worker speaks the text it expects next while the program writes the last
#    line's sound; on every layout that guess must be the text the render hands it next (blank lines,
#    chapter headings, scene breaks, dialogue, lines cut into pieces, CR LF, tag lines, comments
#    between), so each text is synthesised once and every line after the first is guessed.
#  - parts: renders in 5-minute parts give the same parts, byte for byte, run after run (WAV and MP3).
#   orabel_book_layouts.sh ORABEL ORABEL_BENCH_BOOK
set -u
orabel="$1"
book="$2"
timeout_bin="$(command -v timeout)"
. "$(dirname "$0")/checks.sh"

# guessed LABEL TRACE: every text the engine was handed but the first was its guess of what came next.
guessed() {
  local label="$1" trace="$2" asked guessed taken dropped
  asked=$(grep -cx 'asked' "$trace")
  guessed=$(grep -cx 'guess' "$trace")
  taken=$(grep -cx 'guess taken' "$trace")
  dropped=$(grep -cx 'guess dropped' "$trace")
  echo "$label: $((asked + guessed)) syntheses for $((asked + taken)) texts spoken, $taken of them guessed"
  [ "$dropped" = 0 ] || fail "$label: $dropped guesses of the next text were synthesised for nothing"
  [ "$((asked + guessed))" = "$((asked + taken))" ] ||
    fail "$label: $((asked + guessed)) syntheses for $((asked + taken)) texts spoken"
  # Every text but the first, whatever lies between, within a line too (dialogue is spoken in pieces).
  [ "$asked" = 1 ] || fail "$label: $asked of $((asked + taken)) texts were not guessed (1 expected: the first)"
}

# render NAME SETTINGS DOCUMENT FORMAT [TRACE]: renders into $work/NAME/out with its own program
# folder and settings lines ("Key=Value;Key=Value").
render() {
  local name="$1" settings="$2" document="$3" format="$4" trace="${5:-/dev/null}"
  rm -rf "$work/$name"
  mkdir -p "$work/$name/program" "$work/$name/out"
  printf '[Settings]\r\n%s\r\n' "${settings//;/$'\r\n'}" >"$work/$name/program/orabel.ini"
  (cd "$work/$name/out" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    ORABEL_PROGRAM_DIR="$work/$name/program" SAPI_ENGINE=espeak-ng SAPI_WORKER_TRACE="$trace" \
    "$timeout_bin" 600 "$orabel" /hidden "/$format" "$document" "$work/$name/out/book.$format" \
    >"$work/$name/log" 2>&1)
}

guesses() {
  # row: layout | settings (tags of a line stay in force in the tagged book: its rate lines count)
  local rows=("lines|" "book|" "tagged|TAGValidityOnlyForCurrentLine=False")
  local row layout settings trace
  for row in "${rows[@]}"; do
    IFS='|' read -r layout settings <<<"$row"
    "$book" 2000 "$layout" >"$work/$layout.txt" || { fail "no $layout book"; continue; }
    trace="$work/$layout.trace"
    : >"$trace"
    render "$layout" "$settings" "$work/$layout.txt" wav "$trace" ||
      { fail "the $layout book did not render: $(cat "$work/$layout/log")"; continue; }
    guessed "$layout" "$trace"
  done
}

# Three renders in 5-minute parts of a book of a few parts: one digest per part name.
parts_alike() {  # format
  local format="$1" run
  "$book" 2500 book >"$work/parts.txt"
  for run in 1 2 3; do
    : >"$work/parts-$format-$run.trace"
    render "parts-$format-$run" "SplitMp3Size=1" "$work/parts.txt" "$format" "$work/parts-$format-$run.trace" ||
      { fail "$format parts run $run did not render: $(cat "$work/parts-$format-$run/log")"; return; }
    (cd "$work/parts-$format-$run/out" && find . -type f | LC_ALL=C sort | xargs -d '\n' md5sum) \
      >"$work/parts-$format-$run.md5"
  done
  # Each part's announcement is guessed at the line that fills the part before it, and the next
  # line at the announcement.
  guessed "$format parts" "$work/parts-$format-1.trace"
  local count
  count=$(wc -l <"$work/parts-$format-1.md5")
  [ "$count" -ge 3 ] || fail "the $format book made $count parts, not several"
  for run in 2 3; do
    cmp -s "$work/parts-$format-1.md5" "$work/parts-$format-$run.md5" ||
      fail "$format parts of run $run differ from run 1: $(diff "$work/parts-$format-1.md5" "$work/parts-$format-$run.md5" | tr '\n' ' ')"
  done
}

parts() {
  parts_alike wav
  if command -v lame >/dev/null; then parts_alike mp3; fi
}

sections guesses parts
finish "every layout synthesised each text once; parts alike run after run"
