#!/usr/bin/env python3
"""Reads a frame recording with Python's own zip and BMP parsing, independently of the program.

Usage: read_recording.py ARCHIVE [--names]

Prints one line per fact, for the test to compare:
  archive <comment>
  entry <name> <compression method> <entry comment>
  header <name> <the first 70 bytes in hex>
  frame <name> <width> <height> <file size> <pixels top-down, 4 hex digits each>
  bad <name> <reason>           an entry that is not such a frame
  unreadable <reason>           the archive itself cannot be read
With --names only the archive and entry lines, after every entry's CRC is checked.
With --mark PIXEL (hex), each frame line ends at the file size and is followed by
  mark <name> <side> <left> <top>   the bounding square of the pixels of that value (side 0: none)
"""
import struct
import sys
import zipfile

HEADER = struct.Struct("<2sIHHIIiiHHIIiiIIIIII")


def check_frame(name, data, mark=None):
    if len(data) < 70:
        return "bad %s short header" % name
    (kind, file_size, r1, r2, offset, info_size, width, height, planes, bits, compression,
     image_size, xres, yres, used, important, red, green, blue, alpha) = HEADER.unpack(data[:70])
    stride = (16 * width + 31) // 32 * 4
    expected = (b"BM", 70 + height * stride, 0, 0, 70, 40, width, height, 1, 16, 3,
                height * stride, 2834, 2834, 0, 0, 0xF800, 0x07E0, 0x001F, 0)
    got = (kind, file_size, r1, r2, offset, info_size, width, height, planes, bits, compression,
           image_size, xres, yres, used, important, red, green, blue, alpha)
    if width <= 0 or height <= 0 or got != expected:
        return "bad %s header %r" % (name, got)
    if len(data) != file_size:
        return "bad %s size %d of %d" % (name, len(data), file_size)
    rows = []
    for stored in range(height):
        start = 70 + stored * stride
        row = data[start:start + stride]
        if any(row[2 * width:]):
            return "bad %s padding of stored row %d" % (name, stored)
        rows.append(struct.unpack("<%dH" % width, row[:2 * width]))
    rows.reverse()  # stored bottom row first
    if mark is not None:
        found = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p == mark]
        side, left, top = 0, 0, 0
        if found:
            left, top = min(x for x, _ in found), min(y for _, y in found)
            side = max(x for x, _ in found) - left + 1
        return "frame %s %d %d %d\nmark %s %d %d %d" % (name, width, height, file_size, name, side, left, top)
    pixels = "".join("%04x" % p for row in rows for p in row)
    return "frame %s %d %d %d %s" % (name, width, height, file_size, pixels)


def main():
    try:
        archive = zipfile.ZipFile(sys.argv[1])
    except (OSError, zipfile.BadZipFile) as error:
        print("unreadable %s" % error)
        return
    names_only = sys.argv[2:] == ["--names"]
    mark = int(sys.argv[3], 16) if sys.argv[2:3] == ["--mark"] else None
    with archive:
        print("archive %s" % archive.comment.decode("latin-1"))
        for info in archive.infolist():
            print("entry %s %d %s" % (info.filename, info.compress_type, info.comment.decode("latin-1")))
        if names_only:
            broken = archive.testzip()
            if broken is not None:
                print("bad %s crc" % broken)
            return
        for info in archive.infolist():
            if info.filename.endswith("/"):
                continue
            try:
                data = archive.read(info)
            except (zipfile.BadZipFile, OSError) as error:
                print("bad %s %s" % (info.filename, error))
                continue
            print("header %s %s" % (info.filename, data[:70].hex()))
            print(check_frame(info.filename, data, mark))


main()
