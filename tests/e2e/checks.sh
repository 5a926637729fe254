# Shared by the end-to-end scripts (source it after `set -u`): a scratch folder `$work` removed at
# exit, `wait_for` polling for an event, `fail` counting failures instead of stopping at the first,
# and `finish` giving one verdict.
work="$(mktemp -d)"
failures=0
exit_commands=('rm -rf "$work"')
trap 'for command in "${exit_commands[@]}"; do eval "$command"; done' EXIT

# A version manager's python3 is a shim that takes up to seconds to start the interpreter, and the
# scripts start Python often: the interpreter it runs is looked up once and started directly.
if python3_binary=$(command python3 -c 'import sys; print(sys.executable)' 2>/dev/null) && [ -x "$python3_binary" ]; then
  python3() { "$python3_binary" "$@"; }
fi

# on_exit COMMAND: also run COMMAND at exit (evaluated then, so it sees the variables' last values).
on_exit() { exit_commands+=("$1"); }

# wait_for SECONDS COMMAND...: polls COMMAND until it succeeds; false when SECONDS pass first.
wait_for() {
  local limit=$(($1 * 10))
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# at_most JOBS: waits until fewer than JOBS of this shell's background jobs run.
at_most() {
  while [ "$(jobs -rp | wc -l)" -ge "$1" ]; do wait -n; done
}

# sections NAME...: runs the script's independent sections, the functions NAME..., in turn; with
# E2E_SECTION set, only that one. CMake registers a test per section of a script that ends with this
# line, so the sections of a long script run side by side.
sections() {
  local name
  for name in "$@"; do
    if ! declare -F "$name" >/dev/null; then
      fail "the script has no function for its section $name"
    elif [ -z "${E2E_SECTION:-}" ] || [ "$name" = "$E2E_SECTION" ]; then
      "$name"
    fi
  done
  if [ -n "${E2E_SECTION:-}" ] && ! [[ " $* " == *" $E2E_SECTION "* ]]; then
    fail "the script has no section $E2E_SECTION"
  fi
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish MESSAGE: prints MESSAGE and exits 0 when nothing failed, else counts the failures and exits 1.
finish() {
  if [ "$failures" -eq 0 ]; then
    echo "$1"
    exit 0
  fi
  echo "$failures failure(s)"
  exit 1
}

# ff ARGS...: ffmpeg quietly, without reading stdin, overwriting its outputs.
ff() { ffmpeg -nostdin -loglevel error -y "$@"; }

# sound_seconds MOVIE: how long the samples of MOVIE's sound track last, each for the duration its
# sample table gives (what a part joined into a track lasts there), by FFmpeg's reading of its packets.
sound_seconds() {
  ffprobe -v error -ignore_editlist 1 -select_streams a -show_entries packet=duration_time -of csv=p=0 "$1" |
    awk '{ total += $1 } END { printf "%.6f", total }'
}

# speech_env: both speech programs run with espeak-ng, a registry store, data and program folder of
# their own, offscreen, without a display or a sound file sink.
speech_env() {
  export REGISTRY_STORE=$work/registry.store XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen \
    ORABEL_PROGRAM_DIR=$work/program
  unset AUDIO_SINK_FILE SAPI_ENGINE DISPLAY WAYLAND_DISPLAY
  mkdir -p "$work/program"
}

# longer_than WAV SECONDS: the WAV file lasts longer than SECONDS.
longer_than() {
  awk -v d="$(soxi -D "$1" 2>/dev/null || echo 0)" -v m="$2" 'BEGIN { exit !(d > m) }'
}

# control_env [ENGINE]: the speech control runs with a registry store and data folder of its own,
# offscreen and without a sound file sink; with ENGINE ("fake") that engine speaks, else espeak-ng.
control_env() {
  export REGISTRY_STORE=$work/registry.store XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
  unset AUDIO_SINK_FILE SAPI_ENGINE
  if [ -n "${1:-}" ]; then export SAPI_ENGINE=$1; fi
}
