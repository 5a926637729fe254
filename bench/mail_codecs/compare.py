#!/usr/bin/python3
"""Compares the mail codecs' throughput with Python's binascii on the same 32 MB.

Usage: bench/mail_codecs/compare.py [build/bin/mail_codec_bench]
Both sides do the same jobs: base64 to 76-character MIME lines (57-byte chunks, as base64.encodebytes
does) and back, and quoted-printable over the whole text and back. Prints MB/s and our speed as a
multiple of binascii's; exits 1 when ours is slower at any job.
"""
import binascii
import os
import random
import subprocess
import sys
import tempfile
import time

SIZE = 32 * 1024 * 1024
ROUNDS = 5


def make_text(size):
    # Mostly ASCII words with some Latin-1 letters and "=" signs, CR LF every 60 to 90 bytes.
    rng = random.Random(7)
    words = [b"mail", b"message", b"caf\xe9", b"x=1", b"Gr\xfc\xdfe", b"the", b"plug-in", b"\tindent"]
    out = bytearray()
    line = 0
    while len(out) < size:
        word = rng.choice(words)
        out += word
        line += len(word)
        if line > rng.randint(60, 90):
            out += b"\r\n"
            line = 0
        else:
            out += b" "
    return bytes(out[:size])


def timed(work):
    # Processor time, as the C++ side measures it, so a busy machine slows neither side.
    start = time.process_time()
    result = work()
    return time.process_time() - start, result


def python_times(data):
    chunk = 57
    encode, lines = timed(lambda: [binascii.b2a_base64(data[i:i + chunk]) for i in range(0, len(data), chunk)])
    decode, _ = timed(lambda: [binascii.a2b_base64(line) for line in lines])
    qp_encode, qp = timed(lambda: binascii.b2a_qp(data))
    qp_decode, _ = timed(lambda: binascii.a2b_qp(qp))
    return {"base64-encode": encode, "base64-decode": decode, "qp-encode": qp_encode, "qp-decode": qp_decode}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build", "bin", "mail_codec_bench")
    data = make_text(SIZE)
    with tempfile.NamedTemporaryFile(prefix="mailbench", delete=False) as f:
        f.write(data)
        path = f.name
    # The best of a few rounds on each side, taken in turns, so a moment of load on the machine
    # decides nothing.
    ours, theirs = {}, {}
    try:
        for _ in range(ROUNDS):
            output = subprocess.run([tool, path], check=True, capture_output=True, text=True).stdout
            for name, value in (line.split() for line in output.splitlines()):
                ours[name] = min(float(value), ours.get(name, float("inf")))
            for name, value in python_times(data).items():
                theirs[name] = min(value, theirs.get(name, float("inf")))
    finally:
        os.unlink(path)
    megabytes = SIZE / 1e6
    slower = False
    print(f"{'job':<15}{'ours MB/s':>12}{'binascii MB/s':>15}{'ratio':>8}")
    for job in ("base64-encode", "base64-decode", "qp-encode", "qp-decode"):
        ratio = theirs[job] / ours[job]
        slower |= ratio < 1.0
        print(f"{job:<15}{megabytes / ours[job]:>12.1f}{megabytes / theirs[job]:>15.1f}{ratio:>8.2f}")
    return 1 if slower else 0


if __name__ == "__main__":
    sys.exit(main())
