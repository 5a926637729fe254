#!/usr/bin/env bash
# Times the speech program as a user runs it against the engine's own program, side by side in one
# run, taking turns so that a busy machine weighs on both alike, and prints the median ratios:
#   WAV       orabel /hidden /wav book.txt             vs  espeak-ng -w on the same text and voice
#   one line  orabel /hidden /wav line.txt             vs  espeak-ng -w
#   MP3       orabel /hidden /mp3 book.txt, one file   vs  espeak-ng --stdout | lame, the program's options
#   MP3 parts orabel /hidden /mp3 book.txt, 5-minute parts
#                                                      vs  espeak-ng -w, then lame on each part in turn
#                                                          with the program's own options
# and the peak memory of the book's WAV render; beside each ratio, the same ratio of processor time
# (user + system) of the medians. The synthesis workers' trace ($SAPI_WORKER_TRACE) of the book's
# WAV renders tells how many times the engine synthesised a line of the book: 1 when no line is
# spoken twice (a guess of the next line that does not come true costs one more). Each figure is that of the program together with every process it
# started (process_tree_time): the speech program's synthesis workers, which it never waits for,
# are counted with it.
#
#   bash bench/orabel_render/orabel_render.sh [build folder] [runs] [words] [scenarios]
# The scenarios (default all: "wav line mp3 mp3parts") choose which of the four are timed.
# The build folder (default build-release, else build) needs the targets orabel, orabel_bench_book and
# process_tree_time.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-}
if [[ -z $build ]]; then
  build=$repo/build-release
  [[ -x $build/bin/orabel ]] || build=$repo/build
fi
runs=${2:-5}
words=${3:-20000}
scenarios=" ${4:-wav line mp3 mp3parts} "
chosen() { [[ $scenarios == *" $1 "* ]]; }
bin=$(cd "$build/bin" && pwd)
for tool in espeak-ng lame; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[[ -x $bin/orabel && -x $bin/orabel_bench_book && -x $bin/process_tree_time ]] || {
  echo "build the targets orabel, orabel_bench_book and process_tree_time in $build first" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export REGISTRY_STORE=$work/registry.store XDG_DATA_HOME=$work XDG_RUNTIME_DIR=$work
# The program's own options for an MP3 of the default quality with the main engine.
abr=40
credit="Produced with Orabel-TTS, the free text-to-speech program by the Orabel developers."

# A program folder of its own (data files of the build, a settings file) for each split choice.
program_folder() {  # name split-choice
  local folder=$work/$1
  mkdir -p "$folder"
  for data in "$bin"/*.lng "$bin"/*.ia "$bin"/*.tab "$bin"/CustomTAG.TXT; do
    [[ -e $data ]] && ln -s "$data" "$folder/"
  done
  printf '[Settings]\r\nSplitMp3Size=%s\r\nMp3Quality=Balanced\r\n' "$2" >"$folder/orabel.ini"
  echo "$folder"
}
whole=$(program_folder whole 0)
whole_mp3=$(program_folder whole_mp3 0)
parts=$(program_folder parts 1)

"$bin/orabel_bench_book" "$words" >"$work/book.txt"
echo "The voice reads this one line of a short announcement." >"$work/line.txt"

# Runs a command and appends "wall-seconds peak-kilobytes processor-seconds" to the file named first.
timed() {
  local record=$1
  shift
  "$bin/process_tree_time" "$work/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$work/time" >"$work/time.sum"
  mv "$work/time.sum" "$work/time"
  cat "$work/time" >>"$record"
}

# Commands, as argument lists for process_tree_time.
program_render() {  # program-folder switch text output [worker-trace]
  echo env ORABEL_PROGRAM_DIR="$1" QT_QPA_PLATFORM=offscreen SAPI_WORKER_TRACE="${5:-/dev/null}" \
    "$bin/orabel" /hidden "$2" "$3" "$4"
}
engine_render() {  # text output
  echo espeak-ng -v en-us -w "$2" -f "$1"
}

# The parts' WAV files, made once, for lame to encode in the reference.
mkdir -p "$work/wavparts"
if chosen mp3parts; then
  $(program_render "$parts" /wav "$work/book.txt" "$work/wavparts/book.wav") 2>/dev/null
fi
mapfile -t part_wavs < <(find "$work/wavparts" -name '*.wav' | sort)
{
  echo "$(engine_render "$work/book.txt" "$work/ref.wav")"
  for wav in "${part_wavs[@]}"; do
    printf 'lame --silent -q0 --abr %q --tt %q --ta Orabel-TTS --tc %q --id3v2-only %q %q\n' \
      "$abr" "$(basename "$wav" .wav)" "$credit" "$wav" "$work/ref.mp3"
  done
} >"$work/engine_then_lame.sh"
printf 'espeak-ng -v en-us --stdout -f %q | lame --silent -q0 --abr %q --tt book --ta Orabel-TTS --tc %q --id3v2-only - %q\n' \
  "$work/book.txt" "$abr" "$credit" "$work/ref.mp3" >"$work/engine_into_lame.sh"

for ((run = 1; run <= runs; ++run)); do
  rm -rf "$work/out" && mkdir -p "$work/out"
  if chosen wav; then
    timed "$work/wav.program" $(program_render "$whole" /wav "$work/book.txt" "$work/out/book.wav" "$work/wav.trace")
    timed "$work/wav.engine" $(engine_render "$work/book.txt" "$work/ref.wav")
  fi
  if chosen line; then
    timed "$work/line.program" $(program_render "$whole" /wav "$work/line.txt" "$work/out/line.wav")
    timed "$work/line.engine" $(engine_render "$work/line.txt" "$work/ref-line.wav")
  fi
  if chosen mp3; then
    timed "$work/mp3.program" $(program_render "$whole_mp3" /mp3 "$work/book.txt" "$work/out/book.mp3")
    timed "$work/mp3.engine" bash "$work/engine_into_lame.sh"
  fi
  if chosen mp3parts; then
    timed "$work/mp3parts.program" $(program_render "$parts" /mp3 "$work/book.txt" "$work/out/book.mp3")
    timed "$work/mp3parts.engine" bash "$work/engine_then_lame.sh"
  fi
done

median() {  # file column
  awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
    print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() {  # label scenario reference-label
  local program engine program_cpu engine_cpu
  program=$(median "$work/$2.program" 1)
  engine=$(median "$work/$2.engine" 1)
  program_cpu=$(median "$work/$2.program" 3)
  engine_cpu=$(median "$work/$2.engine" 3)
  awk -v l="$1" -v p="$program" -v e="$engine" -v r="$3" -v pc="$program_cpu" -v ec="$engine_cpu" \
    'BEGIN { printf "%-10s orabel %7.3f s   %-30s %7.3f s   ratio %.3f   (processor time %s)\n",
             l, p, r, e, p / e, (ec > 0 ? sprintf("%.3f", pc / ec) : "-") }'
}

echo "book: $(wc -w <"$work/book.txt") words, ${#part_wavs[@]} parts of 5 minutes;" \
  "median of $runs runs; $(nproc) cores"
chosen wav && ratio WAV wav "espeak-ng -w"
chosen line && ratio "one line" line "espeak-ng -w"
chosen mp3 && ratio MP3 mp3 "espeak-ng --stdout | lame"
chosen mp3parts && ratio "MP3 parts" mp3parts "espeak-ng -w + lame per part"
if chosen wav; then
  lines=$(grep -c . "$work/book.txt")
  awk -v lines="$lines" -v runs="$runs" '$0 == "asked" || $0 == "guess" { n++ } $0 == "guess dropped" { d++ }
    END { printf "engine syntheses per line of the book (WAV): %.3f; guesses of the next line dropped: %d per run\n",
          n / runs / lines, d / runs }' "$work/wav.trace"
  awk -v w="$(median "$work/wav.program" 2)" \
    'BEGIN { printf "peak memory (the program and its workers): %.0f MB for the book to WAV\n", w / 1024 }'
fi
if chosen mp3; then
  awk -v m="$(median "$work/mp3.program" 2)" \
    'BEGIN { printf "peak memory (the program and its workers): %.0f MB for the book to MP3\n", m / 1024 }'
fi
