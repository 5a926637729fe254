#!/usr/bin/env bash
# The demo host plays a movie named by an http:// URL, served by a loopback web server: it plays
# it, or ends with a message saying why not (a missing file, a server that goes silent for 30 s, a
# download cancelled by Ctrl+C); a fast server's large file never makes the host hold it in memory.
set -u
modlet_host="$1"
library="$2"
media="$3"
. "$(dirname "$0")/checks.sh"
export QT_QPA_PLATFORM=offscreen AUDIO_SINK_FILE="$work/sound.wav"

mkdir "$work/site"
cp "$media/bars.mov" "$work/site/bars.mov"
truncate -s 200M "$work/site/large.bin"  # no movie, but 200 MB as fast as the loopback goes
cd "$work/site"
# One server for the files; on another port one that answers with headers and then stays silent.
cat >"$work/servers.py" <<'PY'
import http.server, socketserver, sys, threading, time
class Silent(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", "1000000")
        self.end_headers()
        self.wfile.write(b"\0" * 16)
        self.wfile.flush()
        time.sleep(120)
    def log_message(self, *args): pass
class Files(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
socketserver.TCPServer.allow_reuse_address = True
files = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Files)
silent = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Silent)
silent.daemon_threads = files.daemon_threads = True
print(files.server_address[1], silent.server_address[1], flush=True)
threading.Thread(target=silent.serve_forever, daemon=True).start()
files.serve_forever()
PY
python3 "$work/servers.py" >"$work/ports" 2>"$work/server.log" &
server=$!
on_exit "kill $server"
for _ in $(seq 600); do [ -s "$work/ports" ] && break; sleep 0.1; done
read -r port silent_port <"$work/ports"
url="http://127.0.0.1:$port"

# A movie on a URL plays as a local one does.
timeout 120 "$modlet_host" "$library" play "$url/bars.mov" --frames 30 --png-every 10 --out "$work/played" \
  2>"$work/played.err" || fail "the URL movie's play exited with $? ($(cat "$work/played.err"))"
[ "$(ls "$work/played"/frame-*.png 2>/dev/null | wc -l)" = 3 ] || fail "the URL movie's play drew no frames"

# A file the server does not have: a message, status 1.
timeout 120 "$modlet_host" "$library" play "$url/gone.mov" --frames 1 --out "$work/gone" 2>"$work/gone.err"
status=$?
cat "$work/gone.err"
[ "$status" = 1 ] || fail "a missing URL ended with status $status"
grep -q "play: $url/gone.mov cannot be played: .*server replied: File not found" "$work/gone.err" ||
  fail "a missing URL was not explained"

# 200 MB from a fast server: the host writes it to its cache as it comes, holding a few MB.
peak_kb=$(python3 - "$modlet_host" "$library" "$url/large.bin" "$work/large" <<'PY'
import resource, subprocess, sys
subprocess.run([sys.argv[1], sys.argv[2], "play", sys.argv[3], "--frames", "1", "--out", sys.argv[4]],
               stderr=subprocess.DEVNULL, timeout=300)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
)
echo "peak while downloading 200 MB: $peak_kb kB"
# Under the sanitizers freed blocks wait in a quarantine of a few hundred MB: the bound is for the real build.
limit_kb=150000
if [[ $(ldd "$modlet_host") == *libclang_rt.asan* ]]; then limit_kb=$((1024 * 1024)); fi
[ "$peak_kb" -lt "$limit_kb" ] || fail "the download of 200 MB peaked at $peak_kb kB"

# A server that goes silent: the download fails after 30 s with a message.
timeout 200 "$modlet_host" "$library" play "http://127.0.0.1:$silent_port/stall.mov" --frames 1 \
  --out "$work/stall" 2>"$work/stall.err"
status=$?
cat "$work/stall.err"
[ "$status" = 1 ] || fail "a silent server's play ended with status $status"
grep -q 'cannot be played: the server sent nothing for 30 s' "$work/stall.err" ||
  fail "a silent server was not explained"

# Ctrl+C while the download waits ends it: a message, and no cache file is left.
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"
"$modlet_host" "$library" play "http://127.0.0.1:$silent_port/stall.mov" --frames 1 --out "$work/cancel" \
  2>"$work/cancel.err" &
player=$!
for _ in $(seq 600); do [ -n "$(ls "$TMPDIR")" ] && break; sleep 0.1; done
kill -INT "$player"
wait "$player"
status=$?
cat "$work/cancel.err"
[ "$status" = 1 ] || fail "a cancelled download's play ended with status $status"
grep -q 'cannot be played: the download was cancelled' "$work/cancel.err" ||
  fail "a cancelled download was not explained"
[ -z "$(ls "$TMPDIR")" ] || fail "the cancelled download left $(ls "$TMPDIR")"

finish "e2e_cinebox_url: ok"
