"""A loopback mail server for the end-to-end tests.

Listens on 127.0.0.1 at an ephemeral port, prints "PORT <n>" once ready, and writes every message
it accepts to <folder>/<n>.eml (the text as received, transparency dots removed) with the envelope
in <n>.env, and a line in <folder>/connections for every connection it accepts. Recipients that
contain "reject" are refused with 550. Stops when stdin closes.
"""
import asyncio
import os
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
    def __init__(self, handler, folder):
        super().__init__(handler)
        self.folder = folder

    def connection_made(self, transport):
        with open(os.path.join(self.folder, "connections"), "a") as f:
            f.write("connection\n")
        super().connection_made(transport)


async def serve(folder):
    loop = asyncio.get_running_loop()
    handler = Sink(folder)
    server = await loop.create_server(lambda: CountingSMTP(handler, folder), "127.0.0.1", 0)
    print("PORT", server.sockets[0].getsockname()[1], flush=True)
    # Runs until stdin closes.
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


def main():
    asyncio.run(serve(sys.argv[1]))


if __name__ == "__main__":
    main()
