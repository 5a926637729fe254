"""A loopback mail server for the end-to-end tests.

    smtp_sink.py FOLDER [--service NAME] [--demand starttls|auth]

Listens on 127.0.0.1 at an ephemeral port, or at the port of the named TCP service (waiting while
another program holds it), prints "PORT <n>" once ready, and writes every message it accepts to
<folder>/<n>.eml (the text as received, transparency dots removed) with the envelope in <n>.env,
and a line in <folder>/connections for every connection it accepts. Recipients that contain
"reject" are refused with 550. With --demand it takes mail only after STARTTLS (a self-signed
certificate made in the folder) or after AUTH. Stops when stdin closes.
"""
import argparse
import asyncio
import errno
import os
import socket
import ssl
import subprocess
import sys

from aiosmtpd.smtp import SMTP


class Sink:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if "reject" in address:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".env", "w") as f:
            f.write(envelope.mail_from + "\n" + "\n".join(envelope.rcpt_tos) + "\n")
        return "250 OK queued"


class CountingSMTP(SMTP):
    def __init__(self, handler, folder, **demands):
        super().__init__(handler, **demands)
        self.folder = folder

    def connection_made(self, transport):
        with open(os.path.join(self.folder, "connections"), "a") as f:
            f.write("connection\n")
        super().connection_made(transport)


async def listen(loop, factory, port):
    # Another run of these tests may hold a service's port for the moment of its own send.
    deadline = loop.time() + 50
    while True:
        try:
            return await loop.create_server(factory, "127.0.0.1", port)
        except OSError as error:
            if error.errno != errno.EADDRINUSE or loop.time() > deadline:
                raise
            await asyncio.sleep(0.2)


def tls_context(folder):
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                    "-subj", "/CN=localhost", "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


def demands(kind, folder):
    if kind == "starttls":
        return {"tls_context": tls_context(folder), "require_starttls": True}
    if kind == "auth":
        return {"auth_required": True, "auth_require_tls": False}
    return {}


async def serve(options):
    loop = asyncio.get_running_loop()
    handler = Sink(options.folder)
    port = socket.getservbyname(options.service, "tcp") if options.service else 0
    settings = demands(options.demand, options.folder)
    server = await listen(loop, lambda: CountingSMTP(handler, options.folder, **settings), port)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    # Runs until stdin closes.
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--service")
    parser.add_argument("--demand", choices=["starttls", "auth"])
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
