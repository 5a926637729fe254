"""Writes a movie whose tracks all play the pictures of another movie file, each naming that file
through its own spelling of the data reference ("d.mov", "./d.mov", "././d.mov", ...).

  reference_tracks.py SOURCE.mov TRACKS OUT.mov

SOURCE is a QuickTime movie with one picture track whose samples lie in SOURCE itself; OUT, written
in SOURCE's folder, holds only a movie resource.
"""
import os
import struct
import sys

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"dinf"}


def boxes(data):
    at = 0
    while at + 8 <= len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + size]
        at += size


def box(kind, body):
    return struct.pack(">I4s", 8 + len(body), kind) + body


def rebuild(kind, body, track_id, reference):
    """The box with its track id and data reference replaced."""
    if kind in CONTAINERS:
        return box(kind, b"".join(rebuild(k, b, track_id, reference) for k, b in boxes(body)))
    if kind == b"tkhd":  # version 0: flags, two times, then the track id
        return box(kind, body[:12] + struct.pack(">I", track_id) + body[16:])
    if kind == b"dref":  # one 'url ' entry, not self-contained: the samples are in `reference`
        entry = box(b"url ", struct.pack(">I", 0) + reference.encode() + b"\0")
        return box(kind, struct.pack(">II", 0, 1) + entry)
    return box(kind, body)


def main():
    source, tracks, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    data = open(source, "rb").read()
    moov = next(body for kind, body in boxes(data) if kind == b"moov")
    parts = dict((kind, body) for kind, body in boxes(moov))
    name = os.path.basename(source)
    traks = [rebuild(b"trak", parts[b"trak"], n + 1, "./" * n + name) for n in range(tracks)]
    mvhd = bytearray(parts[b"mvhd"])
    mvhd[-4:] = struct.pack(">I", tracks + 1)  # the next track id
    with open(out, "wb") as f:
        f.write(box(b"moov", box(b"mvhd", bytes(mvhd)) + b"".join(traks)))


main()
