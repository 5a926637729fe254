#!/usr/bin/env bash
# Two programs register their COM servers into one registry store at the same time, as two
# installers may: the speech control is registered again and again over its own keys while the
# other server is registered and unregistered beside it. Every registration and unregistration
# succeeds, and at the end only the speech control's keys are left.
#
#   registry_concurrent_registration.sh COM_CONTAINER LIBMRMTTSLIB OTHER_SERVER [ROUNDS]
set -u
container=$1
library=$2
other=$3
rounds=${4:-25}
. "$(dirname "$0")/checks.sh"
export REGISTRY_STORE=$work/registry.store XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
unset AUDIO_SINK_FILE SAPI_ENGINE
keys() { grep -a $'^key\t' "$REGISTRY_STORE" 2>/dev/null | grep -F '\' | sort || true; }

# loop NAME COMMAND...: runs the commands `rounds` times, noting each failure with what it said.
loop() {
  local name=$1 i
  shift
  for ((i = 0; i < rounds; i++)); do
    for command in "$@"; do
      "$container" $command 2>"$work/$name.err" >/dev/null ||
        echo "$name round $i: '$command' failed: $(tr '\n' ' ' <"$work/$name.err")" >>"$work/failures"
    done
  done
}

"$container" register "$library" >/dev/null || fail "the first registration failed"
alone=$(keys)
loop control "register $library" &
control=$!
loop other "register $other" "unregister $other" &
wait "$control" $!
[ -s "$work/failures" ] && fail "$(cat "$work/failures")"
[ "$(keys)" = "$alone" ] || fail "the store holds other keys than the control's: $(diff <(echo "$alone") <(keys))"
"$container" unregister "$library" >/dev/null || fail "the last unregistration failed"
finish "every registration beside another program's succeeded"
