# Times the speech program as a user runs it against the engine's own program, side by side in one
# run, taking turns so that a busy machine weighs on both alike, and prints the median ratios:
#   WAV       orabel /hidden /wav book.txt             vs  espeak-ng -w on the same text and voice,
#                                                          for each layout of the book
#   one line  orabel /hidden /wav line.txt             vs  a bare Qt Widgets window program (a main
#                                                          window with a menu bar and an editor, shown,
#                                                          then ended) plus espeak-ng -w of the line
#   MP3       orabel /hidden /mp3 book.txt, one file   vs  espeak-ng --stdout | lame, the program's options
#   MP3 parts orabel /hidden /mp3 book.txt, 5-minute parts
#                                                      vs  espeak-ng -w, then lame on each part in turn
#                                                          with the program's own options
# and the peak memory of the book's WAV render; beside each ratio, the same ratio of processor time
# (user + system) of the medians. The synthesis workers' trace ($SAPI_WORKER_TRACE) of each WAV
# render tells how many times the engine synthesised a text it was handed: 1.000 when every guess of
# the next text came true (a guess that does not costs one more). Each figure is that of the program
# together with every process it started (process_tree_time): the speech program's synthesis
# workers, which it never waits for, are counted with it. The machine's load is printed at the start
# and the end.
#
#   bash bench/orabel_render/orabel_render.sh [build folder] [runs] [words] [scenarios] [layouts]
# The scenarios (default all: "wav line mp3 mp3parts") choose which of the four are timed; the
# layouts (default "lines book"; also "tagged", see bench/common/bench_text.h) which books the WAV
# scenario renders. The MP3 scenarios render the first layout's book.
# The build folder (default build-release, else build) needs the targets orabel, orabel_bench_book,
# bare_qt_window and process_tree_time.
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
read -r -a layouts <<<"${5:-lines book}"
chosen() { [[ $scenarios == *" $1 "* ]]; }
bin=$(cd "$build/bin" && pwd)
for tool in espeak-ng lame; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[[ -x $bin/orabel && -x $bin/orabel_bench_book && -x $bin/bare_qt_window && -x $bin/process_tree_time ]] || {
  echo "build the targets orabel, orabel_bench_book, bare_qt_window and process_tree_time in $build first" >&2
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

for layout in "${layouts[@]}"; do
  "$bin/orabel_bench_book" "$words" "$layout" >"$work/book-$layout.txt"
done
cp "$work/book-${layouts[0]}.txt" "$work/book.txt"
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
bare_window() {
  echo env QT_QPA_PLATFORM=offscreen "$bin/bare_qt_window"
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

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
for ((run = 1; run <= runs; ++run)); do
  rm -rf "$work/out" && mkdir -p "$work/out"
  if chosen wav; then
    for layout in "${layouts[@]}"; do
      timed "$work/wav-$layout.program" $(program_render "$whole" /wav "$work/book-$layout.txt" \
        "$work/out/book.wav" "$work/wav-$layout.trace")
      timed "$work/wav-$layout.engine" $(engine_render "$work/book-$layout.txt" "$work/ref.wav")
    done
  fi
  if chosen line; then
    timed "$work/line.program" $(program_render "$whole" /wav "$work/line.txt" "$work/out/line.wav")
    timed "$work/line.engine" $(engine_render "$work/line.txt" "$work/ref-line.wav")
    timed "$work/line.window" $(bare_window)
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

# The sum of a column's medians over the records named.
medians() {  # column record...
  local column=$1 sum=0 m
  shift
  for record in "$@"; do
    m=$(median "$record" "$column")
    sum=$(awk -v a="$sum" -v b="$m" 'BEGIN { print a + b }')
  done
  echo "$sum"
}

ratio() {  # label scenario reference-label [reference records: default the scenario's engine]
  local program engine program_cpu engine_cpu
  local references=("${@:4}")
  [[ ${#references[@]} -gt 0 ]] || references=("$work/$2.engine")
  program=$(median "$work/$2.program" 1)
  engine=$(medians 1 "${references[@]}")
  program_cpu=$(median "$work/$2.program" 3)
  engine_cpu=$(medians 3 "${references[@]}")
  awk -v l="$1" -v p="$program" -v e="$engine" -v r="$3" -v pc="$program_cpu" -v ec="$engine_cpu" \
    'BEGIN { printf "%-10s orabel %7.3f s   %-30s %7.3f s   ratio %.3f   (processor time %s)\n",
             l, p, r, e, p / e, (ec > 0 ? sprintf("%.3f", pc / ec) : "-") }'
}

# Syntheses per text the engine was handed, from a trace of all the runs.
syntheses() {  # trace
  awk '$0 == "asked" { a++ } $0 == "guess" { g++ } $0 == "guess taken" { t++ } $0 == "guess dropped" { d++ }
    END { printf "%.3f syntheses per spoken text (%d asked, %d guessed, %d guesses dropped, all runs)", (a + g) / (a + t), a, g, d }' "$1"
}

echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg) (at the start: $load_start)"
echo "median of $runs interleaved runs; $(nproc) cores; ${#part_wavs[@]} parts of 5 minutes in the MP3 parts book"
if chosen wav; then
  for layout in "${layouts[@]}"; do
    echo "book laid out as \"$layout\": $(wc -w <"$work/book-$layout.txt") words, $(wc -l <"$work/book-$layout.txt") lines"
    ratio "WAV" "wav-$layout" "espeak-ng -w"
    echo "           $(syntheses "$work/wav-$layout.trace")"
    awk -v w="$(median "$work/wav-$layout.program" 2)" \
      'BEGIN { printf "           peak memory (the program and its workers): %.0f MB\n", w / 1024 }'
  done
fi
if chosen line; then
  ratio "one line" line "espeak-ng -w" "$work/line.engine"
  ratio "one line" line "bare Qt window + espeak-ng -w" "$work/line.window" "$work/line.engine"
  awk -v w="$(median "$work/line.window" 1)" 'BEGIN { printf "           bare Qt window alone %.3f s\n", w }'
fi
chosen mp3 && ratio MP3 mp3 "espeak-ng --stdout | lame"
chosen mp3parts && ratio "MP3 parts" mp3parts "espeak-ng -w + lame per part"
if chosen mp3; then
  awk -v m="$(median "$work/mp3.program" 2)" \
    'BEGIN { printf "peak memory (the program and its workers): %.0f MB for the book to MP3\n", m / 1024 }'
fi
