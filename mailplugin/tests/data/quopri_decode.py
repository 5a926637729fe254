"""Decodes quoted-printable files with Python's quopri module, an outside check of the encoder.

Every file named on the command line is read as a mail transport would hand it on (blanks and tabs
at the end of each line deleted) and decoded; the bytes are written beside it as <file>.decoded.
"""
import quopri
import sys


def main():
    for path in sys.argv[1:]:
        with open(path, "rb") as f:
            lines = f.read().split(b"\r\n")
        transported = b"\r\n".join(line.rstrip(b" \t") for line in lines)
        with open(path + ".decoded", "wb") as f:
            f.write(quopri.decodestring(transported))


if __name__ == "__main__":
    main()
