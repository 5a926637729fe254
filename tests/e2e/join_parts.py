"""Joins the first picture or sound track of several movie files into one track of a new movie, as an
editor does when clips of different formats are pasted into one track: one sample description per
part, each part one chunk pointing at its own description.

  join_parts.py OUT IN... [--beside MOVIE]

With --beside, the first picture track of MOVIE is copied whole beside the joined track (sound
joined from parts, pictures to play it with).

Every sample keeps its bytes, duration, composition offset and key-frame flag; durations are put in
a media time scale that holds each part's exactly. The parts' edit lists are not kept (the joined
track plays every sample), so an AAC part's priming is heard as FFmpeg decodes it with
-ignore_editlist 1.
"""
import math
import struct
import sys


def atoms(data, start, end):
    """(type, body start, body end) of each atom between start and end."""
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            header = 16
        elif size == 0:
            size = end - at
        if size < header or at + size > end:
            raise ValueError(f"bad atom at {at}")
        yield kind.decode("latin-1"), at + header, at + size
        at += size


def child(data, box, kind):
    for found in atoms(data, box[1], box[2]):
        if found[0] == kind:
            return found
    return None


def table(data, box, fields):
    """The entries of a full atom's table (version/flags, count, entries of struct `fields`)."""
    if box is None:
        return []
    count = struct.unpack(">I", data[box[1] + 4:box[1] + 8])[0]
    size = struct.calcsize(fields)
    return [struct.unpack(fields, data[box[1] + 8 + i * size:box[1] + 8 + (i + 1) * size]) for i in range(count)]


class Part:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        moov = next(a for a in atoms(data, 0, len(data)) if a[0] == "moov")
        for trak in (a for a in atoms(data, moov[1], moov[2]) if a[0] == "trak"):
            mdia = child(data, trak, "mdia")
            hdlr = child(data, mdia, "hdlr")
            self.handler = data[hdlr[1] + 8:hdlr[1] + 12]
            if self.handler in (b"vide", b"soun"):
                break
        else:
            raise ValueError(f"{path}: no picture or sound track")
        tkhd = child(data, trak, "tkhd")
        self.width, self.height = struct.unpack(">II", data[tkhd[2] - 8:tkhd[2]])
        mdhd = child(data, mdia, "mdhd")
        self.timescale = struct.unpack(">I", data[mdhd[1] + (20 if data[mdhd[1]] == 1 else 12):][:4])[0]
        minf = child(data, mdia, "minf")
        self.raw = {kind: data[body - 8:end] for kind, body, end in [hdlr, child(data, minf, "dinf")] + [
            a for a in atoms(data, minf[1], minf[2]) if a[0] in ("vmhd", "smhd")]}
        stbl = child(data, minf, "stbl")
        stsd = child(data, stbl, "stsd")
        if struct.unpack(">I", data[stsd[1] + 4:stsd[1] + 8])[0] != 1:
            raise ValueError(f"{path}: not one sample description")
        self.description = data[stsd[1] + 8:stsd[2]]
        durations = [d for n, d in table(data, child(data, stbl, "stts"), ">II") for _ in range(n)]
        offsets = [o for n, o in table(data, child(data, stbl, "ctts"), ">Ii") for _ in range(n)]
        stss = child(data, stbl, "stss")
        keys = {n for (n,) in table(data, stss, ">I")}
        stsz = child(data, stbl, "stsz")
        size, count = struct.unpack(">II", data[stsz[1] + 4:stsz[1] + 12])
        sizes = [size] * count if size else [s for (s,) in table(data, (0, stsz[1] + 4, 0), ">I")]
        co64 = child(data, stbl, "co64")
        chunks = [c for (c,) in (table(data, co64, ">Q") if co64 else table(data, child(data, stbl, "stco"), ">I"))]
        runs = table(data, child(data, stbl, "stsc"), ">III")
        self.samples = []  # (bytes, duration, composition offset, key)
        number = 0
        for index, chunk in enumerate(chunks, 1):
            per_chunk = [spc for first, spc, _ in runs if first <= index][-1]
            at = chunk
            for _ in range(per_chunk):
                length = sizes[number]
                self.samples.append((data[at:at + length], durations[number],
                                     offsets[number] if offsets else 0, stss is None or number + 1 in keys))
                at += length
                number += 1


def beside_track(path, at):
    """The first picture track of `path` as track 2, its bytes to be placed at `at` in the new file."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    moov = next(a for a in atoms(data, 0, len(data)) if a[0] == "moov")
    for trak in (a for a in atoms(data, moov[1], moov[2]) if a[0] == "trak"):
        mdia = child(data, trak, "mdia")
        hdlr = child(data, mdia, "hdlr")
        if data[hdlr[1] + 8:hdlr[1] + 12] == b"vide":
            break
    tkhd = child(data, trak, "tkhd")
    struct.pack_into(">I", data, tkhd[1] + (20 if data[tkhd[1]] == 1 else 12), 2)
    stbl = child(data, child(data, mdia, "minf"), "stbl")
    for kind, fields in (("stco", ">I"), ("co64", ">Q")):
        found = child(data, stbl, kind)
        size = struct.calcsize(fields)
        for i in range(len(table(data, found, fields))):
            where = found[1] + 8 + i * size
            struct.pack_into(fields, data, where, struct.unpack_from(fields, data, where)[0] + at)
    duration = struct.unpack_from(">I", data, tkhd[1] + (28 if data[tkhd[1]] == 1 else 20))[0]
    movie_scale = struct.unpack_from(">I", data, child(data, moov, "mvhd")[1] + 12)[0]
    return bytes(data), bytes(data[trak[1] - 8:trak[2]]), duration * 1000 // movie_scale


def box(kind, *bodies):
    body = b"".join(bodies)
    return struct.pack(">I4s", 8 + len(body), kind.encode()) + body


def full(kind, *bodies, version=0, flags=0):
    return box(kind, struct.pack(">I", version << 24 | flags), *bodies)


def runs(values):
    out = []
    for value in values:
        if out and out[-1][1] == value:
            out[-1][0] += 1
        else:
            out.append([1, value])
    return out


MATRIX = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)


def main():
    arguments = sys.argv[2:]
    beside = None
    if "--beside" in arguments:
        at = arguments.index("--beside")
        beside = arguments[at + 1]
        del arguments[at:at + 2]
    out, parts = sys.argv[1], [Part(path) for path in arguments]
    scale = 1
    for part in parts:
        scale = scale * part.timescale // math.gcd(scale, part.timescale)
    if scale >= 1 << 31:
        raise ValueError("no common media time scale")
    samples = [(s[0], s[1] * scale // p.timescale, s[2] * scale // p.timescale, s[3], index)
               for index, p in enumerate(parts, 1) for s in p.samples]
    media_duration = sum(s[1] for s in samples)
    movie_duration = media_duration * 1000 // scale
    first = parts[0]
    sound = first.handler == b"soun"
    header = box("ftyp", b"qt  ", struct.pack(">I", 0), b"qt  ")
    other, other_trak = b"", b""
    if beside:
        # Its whole file goes after the samples, its chunk offsets moved with it.
        at = len(header) + 8 + sum(len(s[0]) for s in samples)
        other, other_trak, other_duration = beside_track(beside, at)
        movie_duration = max(movie_duration, other_duration)
    mdat = box("mdat", *(s[0] for s in samples), other)
    chunk_at, chunks = len(header) + 8, []
    for index in range(1, len(parts) + 1):
        chunks.append(chunk_at)
        chunk_at += sum(len(s[0]) for s in samples if s[4] == index)
    stbl = [
        full("stsd", struct.pack(">I", len(parts)), *(p.description for p in parts)),
        full("stts", struct.pack(">I", len(r := runs(s[1] for s in samples))), *(struct.pack(">II", *x) for x in r)),
    ]
    if any(s[2] for s in samples):
        r = runs(s[2] for s in samples)
        stbl.append(full("ctts", struct.pack(">I", len(r)), *(struct.pack(">Ii", *x) for x in r), version=1))
    if not all(s[3] for s in samples):
        keys = [n for n, s in enumerate(samples, 1) if s[3]]
        stbl.append(full("stss", struct.pack(">I", len(keys)), *(struct.pack(">I", n) for n in keys)))
    stbl += [
        full("stsc", struct.pack(">I", len(parts)),
             *(struct.pack(">III", i, len(p.samples), i) for i, p in enumerate(parts, 1))),
        full("stsz", struct.pack(">II", 0, len(samples)), *(struct.pack(">I", len(s[0])) for s in samples)),
        full("co64", struct.pack(">I", len(chunks)), *(struct.pack(">Q", c) for c in chunks)),
    ]
    width = max(p.width for p in parts)
    height = max(p.height for p in parts)
    tkhd = full("tkhd", struct.pack(">IIIIIQhhhH", 0, 0, 1, 0, movie_duration, 0, 0, 0, 0x100 if sound else 0, 0),
                MATRIX, struct.pack(">II", width, height), flags=0xF)
    mdhd = full("mdhd", struct.pack(">IIIIHH", 0, 0, scale, media_duration, 0x55C4, 0))
    minf = box("minf", first.raw["smhd" if sound else "vmhd"], first.raw["dinf"], box("stbl", *stbl))
    trak = box("trak", tkhd, box("mdia", mdhd, first.raw["hdlr"], minf))
    mvhd = full("mvhd", struct.pack(">IIII", 0, 0, 1000, movie_duration), struct.pack(">IH10x", 0x10000, 0x100),
                MATRIX, bytes(24), struct.pack(">I", 3))
    with open(out, "wb") as f:
        f.write(header + mdat + box("moov", mvhd, trak, other_trak))


if __name__ == "__main__":
    main()
