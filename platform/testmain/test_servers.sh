# Shared by the test scripts that start a local server (a web server, a display server): source it
# after checks.sh, or on its own and call stop_servers from the script's exit hook. A server started
# with start_server ends with the script, however the script ends:
# - on every exit that runs the exit hook (success, failure, `exit` from `set -e`, SIGTERM, SIGINT),
#   stop_servers kills the server's whole process group;
# - when the script's shell dies without running it (a SIGKILL, as a test's time limit sends), the
#   kernel kills the server, which asked for its parent's death to end it.
# Call start_server from the script's own shell, not from a subshell (a pipeline or `$(...)`): the
# server ends when the process that started it ends.

test_server_groups=()

# start_server COMMAND...: starts COMMAND in the background in a session and process group of its
# own, and sets `server` to its process id, which is also its group's. Redirect its streams on the
# call (start_server python3 - <script >port 2>log); its standard input is the caller's.
start_server() {
  # checks.sh's python3 is a shell function, which setsid cannot run.
  if [ "$1" = python3 ] && [ -n "${python3_binary:-}" ]; then set -- "$python3_binary" "${@:2}"; fi
  # A background command is not a process group leader, so setsid makes the session in place and
  # the process id stays the one $! gives.
  setsid setpriv --pdeathsig KILL -- "$@" <&0 &
  server=$!
  test_server_groups+=("$server")
}

# stop_servers: ends every server start_server started, each with its whole process group, and
# collects them.
stop_servers() {
  local group
  for group in "${test_server_groups[@]}"; do
    # The process itself too: a script that ends at once may come here before setsid made the group.
    kill -KILL -- "-$group" 2>/dev/null || true
    kill -KILL "$group" 2>/dev/null || true
    wait "$group" 2>/dev/null || true
  done
  test_server_groups=()
}

# With checks.sh the servers end before the scratch folder they serve is removed.
if declare -F on_exit >/dev/null; then exit_commands=(stop_servers "${exit_commands[@]}"); fi
