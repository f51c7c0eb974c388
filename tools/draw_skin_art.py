#!/usr/bin/env python3
"""Draws the pictures of Parvela's own skins as PNG files (drawn for this project from shapes).

usage: draw_skin_art.py SKINS_FOLDER

  bubble.png       the chat bubble: a 24 x 24 rounded rectangle, nine-patch borders at 8
  splash_logo.png  the splash screen's mark: a 64 x 64 speech bubble in the accent colour
  title_bar.png    a 4 x 24 vertical gradient for the title bar

Pixels are either opaque or fully transparent, so the skin compiler needs no masks for them.
"""
import struct
import sys
import zlib
from pathlib import Path

ACCENT = (0x2A, 0x6F, 0xDB)
BUBBLE = (0xE8, 0xEE, 0xF7)


def png(width, height, pixel):
    raw = b""
    for y in range(height):
        raw += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def inside_rounded(x, y, width, height, radius):
    cx = min(max(x + 0.5, radius), width - radius)
    cy = min(max(y + 0.5, radius), height - radius)
    return (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= radius * radius


def bubble(x, y):
    return (*BUBBLE, 255) if inside_rounded(x, y, 24, 24, 7.5) else (0, 0, 0, 0)


def logo(x, y):
    # A rounded body with a tail at its lower left, and three light dots.
    body = inside_rounded(x, y - 4, 64, 44, 14) and 4 <= y < 48
    tail = 10 <= x < 26 and 44 <= y < 60 and (x - 10) >= (y - 44) * 0.6 and (x - 10) <= 16 - (y - 44)
    if not (body or tail):
        return (0, 0, 0, 0)
    for dot_x in (18, 32, 46):
        if (x + 0.5 - dot_x) ** 2 + (y + 0.5 - 26) ** 2 <= 16:
            return (255, 255, 255, 255)
    return (*ACCENT, 255)


def title_bar(x, y):
    t = y / 23
    return (int(ACCENT[0] * (1 - 0.25 * t)), int(ACCENT[1] * (1 - 0.25 * t)), int(ACCENT[2] * (1 - 0.25 * t)), 255)


def main():
    if any(arg in ("-h", "--help") for arg in sys.argv[1:]):
        sys.stdout.write(__doc__)
        return
    if len(sys.argv) != 2 or sys.argv[1].startswith("-"):
        sys.exit(__doc__)
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "bubble.png").write_bytes(png(24, 24, bubble))
    (folder / "splash_logo.png").write_bytes(png(64, 64, logo))
    (folder / "title_bar.png").write_bytes(png(4, 24, title_bar))


if __name__ == "__main__":
    main()
