"""Changes the atoms of one track of a movie file in place, as an editor or a damaged file would
leave them. The track is the first whose handler is HANDLER ("soun" or "vide").

  movie_atoms.py edits MOVIE HANDLER EDIT...    the track's edit list becomes EDIT...: each
      "SECONDS@MEDIA" plays SECONDS of the media from MEDIA seconds on, "SECONDS@-" is an empty edit.
      MEDIA counts from where the track's first edit begins (past an AAC's priming).
  movie_atoms.py raw-edits MOVIE HANDLER EDIT...    the same in the file's own units, written with
      64-bit fields: "DURATION@MEDIA" in movie and media units (MEDIA counts from 0, may be -1 or
      less), each up to 2^63 - 1.
  movie_atoms.py cycle-edits MOVIE HANDLER COUNT MS   COUNT edits of MS milliseconds each, the n-th
      playing the media from its ((n * 7919) mod K)-th stretch of MS, K the stretches it holds.
  movie_atoms.py description MOVIE HANDLER N    every stsc entry names sample description N
  movie_atoms.py empty-stsd MOVIE HANDLER       the stsd holds no description

The movie resource must end the file (as ffmpeg writes it): it may grow without moving the samples.
"""
import struct
import sys

from join_parts import atoms, child, full


def track(data, moov, handler):
    for trak in (a for a in atoms(data, moov[1], moov[2]) if a[0] == "trak"):
        mdia = child(data, trak, "mdia")
        if data[child(data, mdia, "hdlr")[1] + 8:child(data, mdia, "hdlr")[1] + 12] == handler.encode():
            return trak, mdia
    raise ValueError(f"no {handler} track")


def stbl_of(data, mdia):
    return child(data, child(data, mdia, "minf"), "stbl")


def first_edit_media_time(data, trak):
    edts = child(data, trak, "edts")
    elst = edts and child(data, edts, "elst")
    if not elst:
        return 0
    version = data[elst[1]]
    fields = ">QqI" if version == 1 else ">IiI"
    at = elst[1] + 8
    for _ in range(struct.unpack_from(">I", data, elst[1] + 4)[0]):
        duration, media, _ = struct.unpack_from(fields, data, at)
        if media >= 0:
            return media
        at += struct.calcsize(fields)
    return 0


def scales(data, moov, handler):
    """The movie's time scale, the track's media time scale and length, and where its edits begin."""
    trak, mdia = track(data, moov, handler)
    movie_scale = struct.unpack_from(">I", data, child(data, moov, "mvhd")[1] + 12)[0]
    mdhd = child(data, mdia, "mdhd")
    wide = data[mdhd[1]] == 1
    media_scale, length = struct.unpack_from(">IQ" if wide else ">II", data, mdhd[1] + (20 if wide else 12))
    return movie_scale, media_scale, length, first_edit_media_time(data, trak)


def edits_in_seconds(data, moov, handler, edits):
    movie_scale, media_scale, _, base = scales(data, moov, handler)
    for edit in edits:
        seconds, media = edit.split("@")
        yield round(float(seconds) * movie_scale), -1 if media == "-" else base + round(float(media) * media_scale)


def cycle(data, moov, handler, count, ms):
    movie_scale, media_scale, length, base = scales(data, moov, handler)
    stretches = max(1, (length - base) * 1000 // (media_scale * ms) - 1)
    for n in range(count):
        yield ms * movie_scale // 1000, base + (n * 7919) % stretches * ms * media_scale // 1000


def set_edits(data, moov, handler, entries, wide=False):
    """The track's edit list becomes ENTRIES, (duration, media time) pairs in the file's units."""
    trak, mdia = track(data, moov, handler)
    fields = ">QqI" if wide else ">IiI"
    packed, total = [], 0
    for duration, start in entries:
        packed.append(struct.pack(fields, duration, start, 0x10000))
        total += duration
    edts = struct.pack(">I4s", 8 + 16 + struct.calcsize(fields) * len(packed), b"edts") + full(
        "elst", struct.pack(">I", len(packed)), *packed, version=1 if wide else 0)
    tkhd = child(data, trak, "tkhd")
    header = bytearray(data[tkhd[1] - 8:tkhd[2]])
    # 32-bit duration (version 0); a longer track says the longest it can.
    struct.pack_into(">I", header, 8 + (28 if header[8] == 1 else 20), min(total, 0xFFFFFFFF))
    kept = b"".join(data[body - 8:end] for kind, body, end in atoms(data, trak[1], trak[2])
                    if kind not in ("tkhd", "edts"))
    new_trak = struct.pack(">I4s", 8 + len(header) + len(edts) + len(kept), b"trak") + header + edts + kept
    return data[:trak[1] - 8] + new_trak + data[trak[2]:]


def main():
    command, path, handler = sys.argv[1:4]
    with open(path, "rb") as f:
        data = bytearray(f.read())
    top = list(atoms(data, 0, len(data)))
    moov = next(a for a in top if a[0] == "moov")
    if command in ("edits", "raw-edits", "cycle-edits"):
        if moov != top[-1]:
            raise ValueError("the movie resource does not end the file")
        if command == "edits":
            entries = list(edits_in_seconds(data, moov, handler, sys.argv[4:]))
        elif command == "raw-edits":
            entries = [tuple(int(v) for v in edit.split("@")) for edit in sys.argv[4:]]
        else:
            entries = list(cycle(data, moov, handler, int(sys.argv[4]), int(sys.argv[5])))
        body = set_edits(data, moov, handler, entries, command == "raw-edits")[moov[1]:]
        body = body[:len(body) - (len(data) - moov[2])]
        mvhd = child(body, (None, 0, len(body)), "mvhd")
        ends = []
        for trak in (a for a in atoms(body, 0, len(body)) if a[0] == "trak"):
            tkhd = child(body, trak, "tkhd")
            ends.append(struct.unpack_from(">I", body, tkhd[1] + (28 if body[tkhd[1]] == 1 else 20))[0])
        struct.pack_into(">I", body, mvhd[1] + 16, max(ends))
        data = data[:moov[1] - 8] + struct.pack(">I4s", 8 + len(body), b"moov") + body
    else:
        trak, mdia = track(data, moov, handler)
        stbl = stbl_of(data, mdia)
        if command == "description":
            stsc = child(data, stbl, "stsc")
            for i in range(struct.unpack_from(">I", data, stsc[1] + 4)[0]):
                struct.pack_into(">I", data, stsc[1] + 8 + 12 * i + 8, int(sys.argv[4]))
        elif command == "empty-stsd":
            struct.pack_into(">I", data, child(data, stbl, "stsd")[1] + 4, 0)
        else:
            raise ValueError(f"unknown command {command}")
    with open(path, "wb") as f:
        f.write(data)


main()
