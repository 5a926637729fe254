#!/bin/bash
# Plays bars.mov from a local https server with a self-signed certificate: refused while nothing
# trusts the certificate, and equal to the golden frame once $SSL_CERT_FILE names it.
set -euo pipefail
player="$1" media="$2" golden="$3" compare="$4"
. "$(dirname "$0")/../../../testmain/test_servers.sh"
work="$(mktemp -d)"
trap 'stop_servers; rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 1 \
  -subj "/CN=127.0.0.1" -addext "subjectAltName=IP:127.0.0.1" 2>/dev/null
start_server python3 - "$media" "$work" > "$work/port" 2> "$work/server.log" <<'PY'
import functools, http.server, ssl, sys
media, work = sys.argv[1], sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=media)
server = http.server.HTTPServer(("127.0.0.1", 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(f"{work}/cert.pem", f"{work}/key.pem")
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
for _ in $(seq 3000); do [ -s "$work/port" ] && break; sleep 0.1; done
url="https://127.0.0.1:$(cat "$work/port")/bars.mov"
if SSL_CERT_FILE= "$player" "$url" --ticks 1 --out "$work/refused.png" 2>/dev/null; then
  echo "a certificate nobody trusts was accepted" >&2
  exit 1
fi
SSL_CERT_FILE="$work/cert.pem" "$player" "$url" --ticks 90 --out "$work/frame.png"
"$compare" "$work/frame.png" "$golden"
