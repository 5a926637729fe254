#!/usr/bin/env bash
# A server a test script starts through test_servers.sh ends with that script however the script
# ends: a failure, an error under `set -e`, SIGTERM, or SIGKILL (a test's time limit), which runs no
# exit hook at all.
set -u
. "$(dirname "$0")/checks.sh"
checks="$(cd "$(dirname "$0")" && pwd)/checks.sh"
helper="$(cd "$(dirname "$0")/../../platform/testmain" && pwd)/test_servers.sh"

# serving.sh CHECKS HELPER PIDFILE HOW: serves a folder on loopback, writes the server's process id,
# then ends as HOW says.
cat >"$work/serving.sh" <<'SCRIPT'
set -u
. "$1"
. "$2"
start_server python3 -m http.server 0 --bind 127.0.0.1 --directory "$work" >/dev/null 2>&1
echo "$server" >"$3.part" && mv "$3.part" "$3"
case "$4" in
  fails) fail "a failure on purpose" && finish "not reached" ;;
  errexit) set -e && false ;;
  waits) sleep 600 ;;
esac
SCRIPT

serving() { grep -q "http.server" "/proc/$1/cmdline" 2>/dev/null; }
gone() { ! serving "$1"; }
gone_process() { ! kill -0 "$1" 2>/dev/null; }

for how in fails errexit TERM KILL; do
  pidfile="$work/$how.pid"
  mode=$how
  case "$how" in TERM | KILL) mode=waits ;; esac
  bash "$work/serving.sh" "$checks" "$helper" "$pidfile" "$mode" >/dev/null 2>&1 &
  script=$!
  if ! wait_for 120 test -s "$pidfile"; then
    fail "$how: the server was not started"
    kill -KILL "$script" 2>/dev/null
    continue
  fi
  pid=$(cat "$pidfile")
  case "$how" in TERM | KILL) serving "$pid" || fail "$how: the server is not running"; kill "-$how" "$script" ;; esac
  wait_for 120 gone_process "$script" || { fail "$how: the script did not end"; kill -KILL "$script"; }
  wait_for 120 gone "$pid" || { fail "$how: the server outlived its script"; kill -KILL "$pid"; }
done
finish "Every server ended with its script"
