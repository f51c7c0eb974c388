#!/usr/bin/env python3
"""Writes a language file of the install folder from its source in languages/.

The sources are kept as UTF-8 text, one "key=value" a line. The program reads a file that starts
with the mark FF FE as UTF-16LE and any other byte by byte, so:
  --eight-bit   the source must be plain ASCII; it is written as it is, with CR LF line ends
  --utf16       it is written as FF FE and UTF-16LE, with CR LF line ends

Usage: tools/write_language.py (--eight-bit | --utf16) SOURCE OUTPUT   (standard library only)
"""

import sys


def main(argv):
    if any(arg in ("-h", "--help") for arg in argv[1:]):
        sys.stdout.write(__doc__)
        return 0
    if len(argv) != 4 or argv[1] not in ("--eight-bit", "--utf16"):
        sys.stderr.write(__doc__)
        return 2
    mode, source, output = argv[1:]
    with open(source, encoding="utf-8") as f:
        lines = [line.rstrip("\r\n") for line in f]
    text = "".join(line + "\r\n" for line in lines)
    if mode == "--eight-bit":
        if not text.isascii():
            sys.stderr.write(f"{source}: not plain ASCII, which an 8-bit language file must be\n")
            return 1
        data = text.encode("ascii")
    else:
        data = b"\xff\xfe" + text.encode("utf-16-le")
    with open(output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
