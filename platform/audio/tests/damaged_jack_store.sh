#!/usr/bin/env bash
# Runs the audio tests (the binary given) once with a damaged metadata store of the JACK client
# library, as a JACK program killed at the wrong moment leaves it: starting PortAudio for a device
# then fails inside that library, and the tests must still pass (under the sanitizers: with no leak
# report). libjack keeps the store at /dev/shm/jack_db-<uid>, a path no variable moves, so the run
# gets a /dev/shm of its own in a private mount namespace and the user's own store is never
# touched. Where no such namespace can be made, the test is skipped (status 77).
set -u
tests="$1"

skip() {
  echo "skipped: $1"
  exit 77
}

if [ "${2:-}" != --private-shm ]; then
  if unshare --mount true 2>/dev/null; then
    exec unshare --mount bash "$0" "$tests" --private-shm
  fi
  # Anyone but root mounts only as the root of a user namespace of their own; the tests then run
  # as the user again, so the store keeps the user's id in its name.
  if unshare --map-root-user --mount true 2>/dev/null; then
    exec unshare --map-root-user --mount bash "$0" "$tests" --private-shm "$(id -u)" "$(id -g)"
  fi
  skip "no private mount namespace can be made here"
fi
user="${3:-}"
group="${4:-}"

# unshare makes the new namespace's mounts private: this /dev/shm is seen by this run alone.
mount -t tmpfs -o mode=1777 tmpfs /dev/shm || skip "no private /dev/shm can be mounted here"
store="/dev/shm/jack_db-${user:-$(id -u)}"
mkdir -m 750 "$store" || exit 1
# A region file libdb cannot read a header from.
head -c 4096 /dev/zero | tr '\0' '\377' >"$store/__db.001" || exit 1
if [ -n "$user" ]; then
  exec unshare --map-user="$user" --map-group="$group" "$tests"
fi
exec "$tests"
