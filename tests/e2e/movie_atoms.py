"""Changes the atoms of one track of a movie file in place, as an editor or a damaged file would
leave them. The track is the first whose handler is HANDLER ("soun" or "vide").

  movie_atoms.py edits MOVIE HANDLER EDIT...    the track's edit list becomes EDIT...: each
      "SECONDS@MEDIA" plays SECONDS of the media from MEDIA seconds on, "SECONDS@-" is an empty edit.
      MEDIA counts from where the track's first edit begins (past an AAC's priming).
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


def set_edits(data, moov, handler, edits):
    trak, mdia = track(data, moov, handler)
    movie_scale = struct.unpack_from(">I", data, child(data, moov, "mvhd")[1] + 12)[0]
    mdhd = child(data, mdia, "mdhd")
    media_scale = struct.unpack_from(">I", data, mdhd[1] + (20 if data[mdhd[1]] == 1 else 12))[0]
    base = first_edit_media_time(data, trak)
    entries, total = [], 0
    for edit in edits:
        seconds, media = edit.split("@")
        duration = round(float(seconds) * movie_scale)
        start = -1 if media == "-" else base + round(float(media) * media_scale)
        entries.append(struct.pack(">IiI", duration, start, 0x10000))
        total += duration
    edts = struct.pack(">I4s", 8 + 16 + 12 * len(entries), b"edts") + full(
        "elst", struct.pack(">I", len(entries)), *entries)
    tkhd = child(data, trak, "tkhd")
    header = bytearray(data[tkhd[1] - 8:tkhd[2]])
    struct.pack_into(">I", header, 8 + (28 if header[8] == 1 else 20), total)  # 32-bit duration (version 0)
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
    if command == "edits":
        if moov != top[-1]:
            raise ValueError("the movie resource does not end the file")
        body = set_edits(data, moov, handler, sys.argv[4:])[moov[1]:]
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
