#!/usr/bin/env bash
# The demo host plays a movie named by an http:// URL, served by a loopback web server: it plays
# it, or ends with a message saying why not (a missing file, a server that goes silent or trickles
# for 30 s, a download cancelled by Ctrl+C or SIGTERM); a fast server's large file, or a chunk
# declared 2^63-1 bytes long, never makes the host hold it in memory.
set -u
modlet_host="$1"
library="$2"
media="$3"
. "$(dirname "$0")/checks.sh"
. "$(dirname "$0")/../../platform/testmain/test_servers.sh"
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
class Trickle(Silent):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", "1000000")
        self.end_headers()
        for _ in range(60):
            self.wfile.write(b"\0")
            self.wfile.flush()
            time.sleep(5)
class Chunk(http.server.BaseHTTPRequestHandler):
    # One chunk declared 2^63-1 bytes long; 256 MB of it come as fast as the loopback goes, then the
    # connection ends.
    def do_GET(self):
        self.wfile.write(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\n")
        block = b"\0" * (1 << 20)
        try:
            for _ in range(256):
                self.wfile.write(block)
        except OSError:
            pass
    def log_message(self, *args): pass
class Files(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args): pass
socketserver.TCPServer.allow_reuse_address = True
files = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Files)
silent = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Silent)
trickle = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Trickle)
chunk = socketserver.ThreadingTCPServer(("127.0.0.1", 0), Chunk)
silent.daemon_threads = files.daemon_threads = trickle.daemon_threads = chunk.daemon_threads = True
print(files.server_address[1], silent.server_address[1], trickle.server_address[1], chunk.server_address[1],
      flush=True)
for server in (silent, trickle, chunk):
    threading.Thread(target=server.serve_forever, daemon=True).start()
files.serve_forever()
PY
start_server python3 "$work/servers.py" >"$work/ports" 2>"$work/server.log"
for _ in $(seq 3000); do [ -s "$work/ports" ] && break; sleep 0.1; done
read -r port silent_port trickle_port chunk_port <"$work/ports"
url="http://127.0.0.1:$port"

# A movie on a URL plays as a local one does.
url_movies() {
timeout 600 "$modlet_host" "$library" play "$url/bars.mov" --frames 30 --png-every 10 --out "$work/played" \
  2>"$work/played.err" || fail "the URL movie's play exited with $? ($(cat "$work/played.err"))"
[ "$(ls "$work/played"/frame-*.png 2>/dev/null | wc -l)" = 3 ] || fail "the URL movie's play drew no frames"

# A file the server does not have: a message, status 1.
timeout 600 "$modlet_host" "$library" play "$url/gone.mov" --frames 1 --out "$work/gone" 2>"$work/gone.err"
status=$?
cat "$work/gone.err"
[ "$status" = 1 ] || fail "a missing URL ended with status $status"
grep -q "play: $url/gone.mov cannot be played: .*server replied: File not found" "$work/gone.err" ||
  fail "a missing URL was not explained"
}

large_downloads() {
# peak_kb ERRORS ARGUMENTS...: runs modlet_host with ARGUMENTS, its stderr to ERRORS, and prints
# its peak resident size in kB and its status.
peak_kb() {
  python3 - "$modlet_host" "$library" "$@" <<'PY'
import resource, subprocess, sys
with open(sys.argv[3], "w") as errors:
    run = subprocess.run([sys.argv[1], sys.argv[2]] + sys.argv[4:], stdout=subprocess.DEVNULL, stderr=errors,
                         timeout=600)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, run.returncode)
PY
}
# Under the sanitizers freed blocks wait in a quarantine of a few hundred MB: the bound is for the real build.
limit_kb=150000
if [[ $(ldd "$modlet_host") == *libclang_rt.asan* ]]; then limit_kb=$((1024 * 1024)); fi

# 200 MB from a fast server: the host writes it to its cache as it comes, holding a few MB.
read -r peak status < <(peak_kb /dev/null play "$url/large.bin" --frames 1 --out "$work/large")
echo "peak while downloading 200 MB: $peak kB"
[ "$peak" -lt "$limit_kb" ] || fail "the download of 200 MB peaked at $peak kB"

# A chunk declared 2^63-1 bytes long, of which 256 MB come before the connection ends: the host
# writes them to its cache as they come, says the download failed and removes its cache file.
mkdir "$work/chunk-tmp"
read -r peak status < <(TMPDIR="$work/chunk-tmp" peak_kb "$work/chunk.err" member \
  "http://127.0.0.1:$chunk_port/chunk.mov" --set streaming=0)
cat "$work/chunk.err"
echo "peak while downloading a chunk declared 2^63-1 bytes long: $peak kB"
[ "$peak" -lt "$limit_kb" ] || fail "the chunk declared 2^63-1 bytes long peaked at $peak kB"
[ "$status" = 1 ] || fail "the member of a broken-off chunk ended with status $status"
grep -q 'member: .*chunk.mov: the download failed: the transfer broke off' "$work/chunk.err" ||
  fail "the broken-off chunk was not explained"
[ -z "$(ls "$work/chunk-tmp")" ] || fail "the broken-off chunk left $(ls "$work/chunk-tmp")"
}

# A server that sends a byte every 5 s has stalled as much as a silent one: the member's download
# (the host's, then the movie layer's own) fails after 30 s each, with a message and status 1. It
# runs meanwhile.
stalled_servers() {
timeout 600 "$modlet_host" "$library" member "http://127.0.0.1:$trickle_port/trickle.mov" --set streaming=0 \
  --get percentStreamed >/dev/null 2>"$work/trickle.err" &
trickling=$!

# A server that goes silent: the download fails after 30 s with a message.
timeout 300 "$modlet_host" "$library" play "http://127.0.0.1:$silent_port/stall.mov" --frames 1 \
  --out "$work/stall" 2>"$work/stall.err"
status=$?
cat "$work/stall.err"
[ "$status" = 1 ] || fail "a silent server's play ended with status $status"
grep -q 'cannot be played: the server sent nothing for 30 s' "$work/stall.err" ||
  fail "a silent server was not explained"

wait "$trickling"
status=$?
cat "$work/trickle.err"
[ "$status" = 1 ] || fail "the trickling server's member ended with status $status"
grep -q 'member: .*trickle.mov: the download failed: the server sent only [0-9]* bytes in 30 s' \
  "$work/trickle.err" || fail "the trickling server was not explained"
}

# Ctrl+C while the download trickles ends the run at once (the movie layer's download too): a
# message, and no cache file is left. SIGTERM does the same to a member's download.
cancelled_downloads() {
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"
cache_made() { [ -n "$(ls "$TMPDIR")" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# interrupt NAME SIGNAL COMMAND...: runs modlet_host's COMMAND on the trickling server's NAME.mov,
# sends SIGNAL once its download is under way, and checks that it ends at once, says why, ends with
# status 1 and leaves no cache file.
interrupt() {
  local name="$1" signal="$2" command="$3"
  shift 3
  "$modlet_host" "$library" "$command" "http://127.0.0.1:$trickle_port/$name.mov" "$@" >/dev/null \
    2>"$work/$name.err" &
  local pid=$!
  wait_for 300 cache_made || fail "$command made no cache file"
  kill "-$signal" "$pid"
  wait_for 300 ended "$pid" || { fail "$command went on after SIG$signal"; kill -KILL "$pid"; }
  wait "$pid"
  local status=$?
  cat "$work/$name.err"
  [ "$status" = 1 ] || fail "$command stopped by SIG$signal ended with status $status"
  grep -q "$name.mov.*: the download was cancelled" "$work/$name.err" ||
    fail "$command stopped by SIG$signal did not say so"
  [ -z "$(ls "$TMPDIR")" ] || fail "$command stopped by SIG$signal left $(ls "$TMPDIR")"
}
interrupt cancel INT play --frames 1 --out "$work/cancel"
interrupt term TERM member --set streaming=0
}

sections url_movies large_downloads stalled_servers cancelled_downloads
finish "e2e_cinebox_url: ok"
