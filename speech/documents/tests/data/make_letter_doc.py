#!/usr/bin/env python3
"""Writes a tiny Word 97 document (letter.doc of the import tests): an OLE2 compound file with a
WordDocument stream (the FIB and the text, one byte per character) and a 1Table stream holding the
piece table. Usage: make_letter_doc.py OUTPUT"""
import struct, sys

SECTOR = 512
FREE, END, FATSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
MIN_STREAM = 4096  # smaller streams would live in the mini stream


def word_document(text: bytes) -> tuple:
    fib = bytearray(1472)
    struct.pack_into('<HHHHH', fib, 0, 0xA5EC, 0x00C1, 0, 0x0409, 0)
    struct.pack_into('<H', fib, 0x0A, 0x0200)  # the table stream is 1Table
    struct.pack_into('<H', fib, 0x0C, 0x00BF)
    text_start = len(fib)
    struct.pack_into('<II', fib, 0x18, text_start, text_start + len(text))  # fcMin, fcMac
    struct.pack_into('<H', fib, 0x20, 14)  # csw
    struct.pack_into('<H', fib, 0x3E, 22)  # cslw
    struct.pack_into('<I', fib, 0x40, text_start + len(text))  # cbMac
    struct.pack_into('<I', fib, 0x4C, len(text))  # ccpText
    struct.pack_into('<H', fib, 0x98, 93)  # cbRgFcLcb
    clx = bytearray(b'\x02')
    plc = struct.pack('<II', 0, len(text)) + struct.pack('<HIH', 0, 0x40000000 | (text_start * 2), 0)
    clx += struct.pack('<I', len(plc)) + plc
    struct.pack_into('<II', fib, 0x1A2, 0, len(clx))  # fcClx, lcbClx
    # A style sheet without styles: its header only.
    stsh = struct.pack('<H', 18) + struct.pack('<6H', 0, 10, 0, 0, 0, 0) + struct.pack('<3H', 0, 0, 0)
    struct.pack_into('<II', fib, 0xA2, len(clx), len(stsh))  # fcStshf, lcbStshf
    stream = bytes(fib) + text
    table = bytes(clx) + stsh
    return stream.ljust(MIN_STREAM, b'\0'), table.ljust(MIN_STREAM, b'\0')


def dir_entry(name, kind, child=FREE, left=FREE, right=FREE, start=END, size=0):
    encoded = (name + '\0').encode('utf-16-le')
    e = bytearray(128)
    e[0:len(encoded)] = encoded
    struct.pack_into('<HBB', e, 64, len(encoded), kind, 1)
    struct.pack_into('<III', e, 68, left, right, child)
    struct.pack_into('<II', e, 116, start, size)
    return bytes(e)


def compound_file(streams: list) -> bytes:
    data = b''
    starts = []
    fat = []
    for _, content in streams:
        n = (len(content) + SECTOR - 1) // SECTOR
        first = len(fat)
        starts.append(first)
        fat += [first + i + 1 for i in range(n - 1)] + [END]
        data += content.ljust(n * SECTOR, b'\0')
    dir_sector = len(fat)
    fat.append(END)
    fat_sector = len(fat)
    fat.append(FATSECT)
    fat += [FREE] * (128 - len(fat))
    # Root's child is the larger name; the other is its left sibling (names compare by length first).
    (n1, c1), (n2, c2) = streams
    entries = dir_entry('Root Entry', 5, child=2)
    entries += dir_entry(n1, 2, start=starts[0], size=len(c1))
    entries += dir_entry(n2, 2, left=1, start=starts[1], size=len(c2))
    entries += dir_entry('', 0) * 1
    header = bytearray(512)
    header[0:8] = bytes.fromhex('D0CF11E0A1B11AE1')
    struct.pack_into('<HHHHH', header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIII', header, 40, 0, 1, dir_sector, 0, MIN_STREAM, END, 0, END)
    struct.pack_into('<I', header, 72, 0)
    difat = [fat_sector] + [FREE] * 108
    struct.pack_into('<109I', header, 76, *difat)
    return bytes(header) + data + entries + struct.pack('<128I', *fat)


if __name__ == "__main__":
    text = 'First paragraph\rSecond line\x0bafter a manual break \u201cquoted\u201d caf\u00e9\r'.encode('cp1252')
    wd, table = word_document(text)
    open(sys.argv[1], 'wb').write(compound_file([('1Table', table), ('WordDocument', wd)]))
