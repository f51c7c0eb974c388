#!/usr/bin/env python3
"""Draws the pictures of Parvela's own skins as PNG files (drawn for this project from shapes).

usage: draw_skin_art.py SKINS_FOLDER

  bubble.png       the chat bubble: a 24 x 24 rounded rectangle, nine-patch borders at 8
  splash_logo.png  the splash screen's mark: a 64 x 64 speech bubble in the accent colour
  title_bar.png    a 4 x 24 vertical gradient for the title bar

The default skin's controls, at base density:
  bubble_in.png, bubble_out.png (and _pressed)  23 x 17 chat bubbles, nine-patch: 8-pixel corners,
                   a 6-pixel tail (left for incoming, right for outgoing), a one-pixel middle tile
  titlebar.png     1 x 24: the accent as a vertical gradient
  button.png, button_pressed.png, button_disabled.png  13 x 13 rounded, 6-pixel corners
  row_pressed.png  4 x 4: the band of a pressed list row
  highlight.png    4 x 4: the list's highlight bar, drawn at alpha 128
  progress_track.png, progress_line.png  9 x 8, rounded ends (key-coloured corners)
  NAME_mask.png    the coverage of each rounded shape in its blue channel (0 outside, 255 inside):
                   the picture itself is opaque everywhere and the mask gives its smooth edge.

Pixels are either opaque or fully transparent, so the skin compiler needs no masks for them.
Pictures drawn through the half operator (alpha 128) carry their share already: each channel
halved, since the operator adds half of what lies below.
"""
import struct
import sys
import zlib
from pathlib import Path

ACCENT = (0x2A, 0x6F, 0xDB)
BUBBLE = (0xE8, 0xEE, 0xF7)
LIGHT_GREY = (0xEC, 0xEE, 0xF1)
MID_GREY = (0xC8, 0xCC, 0xD2)
PALE_ACCENT = (0xD4, 0xE3, 0xFA)
SAMPLES = 4  # per axis, for the coverage of a pixel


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


def coverage(inside, x, y):
    """The share of pixel (x, y) that the shape covers, from SAMPLES x SAMPLES points."""
    hits = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            hits += inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
    return hits / (SAMPLES * SAMPLES)


def in_round_rect(px, py, left, top, right, bottom, radius):
    cx = min(max(px, left + radius), right - radius)
    cy = min(max(py, top + radius), bottom - radius)
    return left <= px <= right and top <= py <= bottom and (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius


def bubble_shape(tail_left):
    """A 17 x 17 body with 7.5-pixel corners and a tail of 6 at the bottom on one side: a triangle
    from the picture's bottom corner up to the body's side, so it joins the rounded corner."""
    def inside(px, py):
        x = px if tail_left else 23 - px
        if in_round_rect(x, py, 6, 0, 23, 17, 7.5):
            return True
        reach = 6 + 6  # the tail runs from x = 0 at the bottom to x = 12, 8 pixels up
        return 0 <= x <= reach and py <= 17 and py >= 17 - 8 * x / reach
    return inside


def darker(colour, share):
    return tuple(int(c * (1 - share)) for c in colour)


def solid(colour):
    return lambda x, y: (*colour, 255)


def mask_of(inside):
    def pixel(x, y):
        return (0, 0, int(round(255 * coverage(inside, x, y))), 255)
    return pixel


def keyed(inside, colour):
    """Opaque where the centre of the pixel is inside, transparent (the key colour) elsewhere."""
    return lambda x, y: (*colour, 255) if inside(x + 0.5, y + 0.5) else (0, 0, 0, 0)


def titlebar(x, y):
    t = y / 23
    return (int(ACCENT[0] * (1 - 0.3 * t)), int(ACCENT[1] * (1 - 0.3 * t)), int(ACCENT[2] * (1 - 0.3 * t)), 255)


def half_share(colour):
    return lambda x, y: (*(c // 2 for c in colour), 255)


def draw_controls(folder):
    for name, tail_left, colour in (("bubble_in", True, LIGHT_GREY), ("bubble_out", False, PALE_ACCENT)):
        shape = bubble_shape(tail_left)
        (folder / (name + ".png")).write_bytes(png(23, 17, solid(colour)))
        (folder / (name + "_pressed.png")).write_bytes(png(23, 17, solid(darker(colour, 0.12))))
        (folder / (name + "_mask.png")).write_bytes(png(23, 17, mask_of(shape)))
    (folder / "titlebar.png").write_bytes(png(1, 24, titlebar))
    button = lambda px, py: in_round_rect(px, py, 0, 0, 13, 13, 6)
    (folder / "button.png").write_bytes(png(13, 13, solid(ACCENT)))
    (folder / "button_pressed.png").write_bytes(png(13, 13, solid(darker(ACCENT, 0.25))))
    (folder / "button_disabled.png").write_bytes(png(13, 13, solid(MID_GREY)))
    (folder / "button_mask.png").write_bytes(png(13, 13, mask_of(button)))
    (folder / "row_pressed.png").write_bytes(png(4, 4, solid(PALE_ACCENT)))
    (folder / "highlight.png").write_bytes(png(4, 4, half_share(ACCENT)))
    track = lambda px, py: in_round_rect(px, py, 0, 0, 9, 8, 4)
    (folder / "progress_track.png").write_bytes(png(9, 8, keyed(track, LIGHT_GREY)))
    (folder / "progress_line.png").write_bytes(png(9, 8, keyed(track, ACCENT)))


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
    draw_controls(folder)


if __name__ == "__main__":
    main()
