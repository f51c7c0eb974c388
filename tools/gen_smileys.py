#!/usr/bin/env python3
"""Draws the program's smiley set: 16 x 16 pictures of common smileys, each with its mask, and
the names file that lists their codes.

Written into the given folder:
  names.txt            one line per picture, "name=code code ...", in 8-bit text with CR LF
  bin/NAME.bmp         the picture: 16-bit RGB565 (BI_BITFIELDS), rows bottom-up; transparent
                       pixels hold the key colour 0xF81F
  bin/NAME_mask.bmp    the mask, the same size: grey whose blue channel runs from 0
                       (transparent) to 31 (opaque)
An animated smiley is a horizontal strip of square 16 x 16 frames.

Every shape is drawn here from circles, arcs, lines and polygons, sampled 4 x 4 times per pixel
for smooth edges.

Usage: tools/gen_smileys.py OUTPUT_FOLDER [--sheet FILE.png]   (standard library only)
  --sheet also writes every picture, blended over a light and a dark background and scaled up,
  into one PNG for looking at.
"""

import math
import os
import struct
import sys
import zlib

SIDE = 16
SUB = 4  # samples per pixel along each axis
KEY = 0xF81F

# Colours (r, g, b).
YELLOW = (255, 206, 38)
YELLOW_DARK = (226, 150, 0)
OUTLINE = (150, 92, 0)
INK = (70, 40, 10)
WHITE = (255, 255, 255)
RED = (220, 30, 40)
RED_DARK = (150, 10, 20)
PINK = (255, 120, 140)
BLUE = (70, 150, 255)
ANGRY = (240, 96, 40)
ANGRY_DARK = (190, 50, 20)
PURPLE = (150, 60, 200)
PURPLE_DARK = (95, 30, 140)
GLASS = (30, 30, 40)
HALO = (255, 240, 150)
HALO_DARK = (205, 170, 40)


# --- Shapes: functions of a point (x, y) in pixel units, 0..16, y downwards -----------------

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r, width):
    outer, inner = r, r - width
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def arc(cx, cy, r, width, start, end):
    """A stroke along the circle between two angles in degrees (0 is right, 90 is down)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > width / 2:
            return False
        a = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return start <= a <= end if start <= end else a >= start or a <= end
    return inside


def segment(x0, y0, x1, y1, width):
    """A stroke from one point to another with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def rounded_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def heart(cx, cy, size):
    """The heart curve (x^2 + y^2 - 1)^3 <= x^2 y^3, scaled to about `size` pixels wide."""
    scale = size / 2.3

    def inside(x, y):
        u = (x - cx) / scale
        v = -(y - cy) / scale
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return inside


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def clip(shape, region):
    return lambda x, y: shape(x, y) and region(x, y)


def shaded(light, dark, cx, cy, r):
    """A colour that darkens from the upper left towards the lower right of a disc."""
    def colour(x, y):
        t = max(0.0, min(1.0, ((x - cx) + (y - cy)) / (2.2 * r) + 0.5))
        return tuple(light[i] + (dark[i] - light[i]) * t for i in range(3))
    return colour


# --- Faces ---------------------------------------------------------------------------------

def face(light=YELLOW, dark=YELLOW_DARK, outline=OUTLINE, cx=8.0, cy=8.0, r=7.3):
    return [(disc(cx, cy, r), shaded(light, dark, cx, cy, r)), (ring(cx, cy, r, 0.9), outline)]


def eyes(open_left=True, open_right=True, y=6.3, ry=1.6, colour=INK):
    layers = []
    for x, is_open in ((5.5, open_left), (10.5, open_right)):
        if is_open:
            layers.append((ellipse(x, y, 1.05, ry), colour))
        else:
            layers.append((arc(x, y + 1.6, 1.9, 1.0, 215, 325), colour))
    return layers


def smile_mouth(colour=INK):
    return [(arc(8, 8.2, 4.4, 1.2, 25, 155), colour)]


def frame(*groups):
    layers = []
    for g in groups:
        layers.extend(g)
    return layers


def smile():
    return frame(face(), eyes(), smile_mouth())


def sad():
    return frame(face(), eyes(y=6.0), [(arc(8, 15.2, 4.3, 1.2, 212, 328), INK)])


def wink_frames():
    """Blinks the right eye: open, half shut, shut, half shut."""
    half = [(ellipse(10.5, 6.6, 1.2, 0.6), INK)]
    return [
        frame(face(), eyes(), smile_mouth()),
        frame(face(), eyes(open_right=False)[:1], half, smile_mouth()),
        frame(face(), eyes(open_right=False), smile_mouth()),
        frame(face(), eyes(open_right=False)[:1], half, smile_mouth()),
    ]


def grin():
    mouth = clip(disc(8, 8.6, 4.6), lambda x, y: y >= 9.0)
    teeth = clip(disc(8, 8.6, 3.7), lambda x, y: 9.6 <= y <= 10.8)
    return frame(face(), eyes(y=5.8), [(mouth, INK), (teeth, WHITE)])


def laugh():
    squint = [(polyline([(4.0, 4.6), (6.6, 6.0), (4.0, 7.4)], 1.1), INK),
              (polyline([(12.0, 4.6), (9.4, 6.0), (12.0, 7.4)], 1.1), INK)]
    mouth = clip(disc(8, 8.4, 5.0), lambda x, y: y >= 9.0)
    tongue = clip(ellipse(8, 13.4, 2.6, 1.6), mouth)
    return frame(face(), squint, [(mouth, RED_DARK), (tongue, PINK)])


def tongue():
    tongue_shape = minus(ellipse(9.2, 12.0, 2.0, 2.4), lambda x, y: y < 10.3)
    return frame(face(), eyes(), [(arc(8, 6.8, 4.2, 1.2, 40, 140), INK), (tongue_shape, PINK),
                                  (segment(9.2, 10.8, 9.2, 12.6, 0.5), RED)])


def surprised():
    return frame(face(), [(ellipse(5.5, 5.8, 1.3, 1.9), INK), (ellipse(10.5, 5.8, 1.3, 1.9), INK)],
                 [(ellipse(8, 11.3, 2.0, 2.4), INK), (ellipse(8, 11.3, 1.0, 1.4), RED_DARK)])


def neutral():
    return frame(face(), eyes(), [(segment(5.0, 11.5, 11.0, 11.5, 1.0), INK)])


def confused():
    wave = [(4.4 + i * 0.4, 11.0 + 0.9 * math.sin(i * 0.4 * 1.3)) for i in range(19)]
    return frame(face(), eyes(), [(segment(3.8, 3.2, 6.8, 3.9, 1.0), INK), (polyline(wave, 1.1), INK)])


def cool():
    glasses = [
        (rounded_rect(2.6, 4.6, 7.4, 8.2, 1.2), GLASS),
        (rounded_rect(8.6, 4.6, 13.4, 8.2, 1.2), GLASS),
        (segment(6.8, 5.4, 9.2, 5.4, 1.0), GLASS),
        (segment(3.6, 5.4, 4.8, 5.4, 0.6), (140, 150, 170)),
        (segment(9.6, 5.4, 10.8, 5.4, 0.6), (140, 150, 170)),
    ]
    return frame(face(), glasses, smile_mouth())


def angry():
    brows = [(segment(3.4, 3.9, 7.0, 5.4, 1.2), ANGRY_DARK), (segment(12.6, 3.9, 9.0, 5.4, 1.2), ANGRY_DARK)]
    return frame(face(ANGRY, ANGRY_DARK, (140, 30, 10)), brows, eyes(y=7.0, ry=1.2, colour=(60, 10, 0)),
                 [(arc(8, 15.6, 4.3, 1.2, 215, 325), (60, 10, 0))])


def cry():
    tears = [(clip(disc(4.6, 11.0, 1.4), lambda x, y: True), BLUE),
             (polygon([(4.6, 7.4), (3.3, 10.6), (5.9, 10.6)]), BLUE),
             (disc(11.6, 12.2, 1.1), BLUE),
             (polygon([(11.6, 9.4), (10.6, 11.8), (12.6, 11.8)]), BLUE)]
    return frame(face(), eyes(open_left=False, open_right=False, y=5.0),
                 [(arc(8, 15.2, 4.0, 1.2, 215, 325), INK)], tears)


def kiss():
    lips = [(heart(9.0, 11.0, 4.6), RED), (segment(7.4, 11.0, 10.6, 11.0, 0.45), RED_DARK)]
    return frame(face(), eyes(open_right=False), lips)


def blush():
    cheeks = [(ellipse(3.8, 9.6, 1.7, 1.1), PINK), (ellipse(12.2, 9.6, 1.7, 1.1), PINK)]
    closed = [(arc(5.5, 8.4, 1.9, 1.0, 215, 325), INK), (arc(10.5, 8.4, 1.9, 1.0, 215, 325), INK)]
    return frame(face(), cheeks, closed, [(arc(8, 8.8, 3.4, 1.1, 35, 145), INK)])


def sleepy():
    closed = [(arc(5.5, 5.2, 1.9, 1.0, 35, 145), INK), (arc(10.5, 5.2, 1.9, 1.0, 35, 145), INK)]
    z = [(polyline([(11.4, 0.9), (14.6, 0.9), (11.4, 4.1), (14.6, 4.1)], 0.9), BLUE)]
    return frame(face(cx=7.6, cy=8.4, r=7.1), closed, [(ellipse(7.6, 11.6, 1.4, 1.0), INK)], z)


def devil():
    horns = [(polygon([(2.0, 0.2), (3.0, 5.2), (6.2, 2.4)]), PURPLE_DARK),
             (polygon([(14.0, 0.2), (13.0, 5.2), (9.8, 2.4)]), PURPLE_DARK)]
    brows = [(segment(3.8, 5.0, 7.0, 6.4, 1.1), (40, 0, 60)), (segment(12.2, 5.0, 9.0, 6.4, 1.1), (40, 0, 60))]
    return frame(horns, face(PURPLE, PURPLE_DARK, (70, 10, 100), cy=8.6, r=7.2), brows,
                 eyes(y=8.0, ry=1.1, colour=(40, 0, 60)),
                 [(arc(8, 8.6, 4.6, 1.2, 25, 155), (40, 0, 60))])


def angel():
    halo = [(minus(ellipse(8, 1.9, 5.2, 1.7), ellipse(8, 1.9, 3.6, 0.8)), HALO),
            (minus(ellipse(8, 1.9, 5.2, 1.7), ellipse(8, 1.9, 4.6, 1.2)), HALO_DARK)]
    small = face(cx=8, cy=9.2, r=6.6)
    return frame(small, eyes(y=8.0, ry=1.3), [(arc(8, 9.4, 3.8, 1.1, 25, 155), INK)], halo)


def heart_frames():
    """Beats: the heart swells and shrinks again."""
    frames = []
    for size in (12.0, 13.6, 15.0, 13.6):
        frames.append([(heart(8, 8.6, size), RED),
                       (clip(heart(8, 8.6, size), ellipse(5.4, 5.6, 1.6, 1.2)), (255, 150, 150))])
    return frames


def broken_heart():
    crack = polyline([(8.6, 2.0), (7.0, 5.4), (9.2, 8.2), (7.2, 11.0), (8.2, 15.0)], 1.1)
    return [(minus(heart(8, 8.6, 15.0), crack), RED),
            (clip(minus(heart(8, 8.6, 15.0), crack), ellipse(5.0, 5.6, 1.6, 1.2)), (255, 150, 150))]


def star():
    points = []
    for i in range(10):
        r = 7.6 if i % 2 == 0 else 3.2
        a = math.radians(-90 + 36 * i)
        points.append((8 + r * math.cos(a), 8.5 + r * math.sin(a)))
    return [(polygon(points), shaded((255, 230, 60), (240, 160, 0), 8, 8.5, 7.6)),
            (minus(polygon(points), polygon([(8 + (x - 8) * 0.72, 8.5 + (y - 8.5) * 0.72) for x, y in points])),
             (200, 120, 0))]


# name, codes, frames. The table's key order (the names' order) is the order codes are tried
# in, so ":D" comes before ":DD" and always wins over it.
SMILEYS = [
    ("angel", "O:) O:-) 0:)", [angel()]),
    ("angry", ">:( >:-( X(", [angry()]),
    ("blush", ":$ :-$", [blush()]),
    ("broken_heart", "</3", [broken_heart()]),
    ("confused", ":S :-S :s", [confused()]),
    ("cool", "8-) B-)", [cool()]),
    ("cry", ":'( ;(", [cry()]),
    ("devil", ">:) >:-) 3:)", [devil()]),
    ("grin", ":D :-D", [grin()]),
    ("heart", "<3", heart_frames()),
    ("kiss", ":* :-*", [kiss()]),
    ("laugh", "XD xD :DD", [laugh()]),
    ("neutral", ":| :-|", [neutral()]),
    ("sad", ":( :-(", [sad()]),
    ("sleepy", "|-) I-)", [sleepy()]),
    ("smile", ":) :-)", [smile()]),
    ("star", "(*)", [star()]),
    ("surprised", ":O :-O :o", [surprised()]),
    ("tongue", ":P :-P :p", [tongue()]),
    ("wink", ";) ;-)", wink_frames()),
]


# --- Rendering -----------------------------------------------------------------------------

def colour_at(colour, x, y):
    return colour(x, y) if callable(colour) else colour


def render(layers):
    """Rows of (r, g, b, alpha 0..1) for one 16 x 16 frame; the last layer that covers a sample
    gives its colour."""
    rows = []
    for py in range(SIDE):
        row = []
        for px in range(SIDE):
            total = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    x = px + (sx + 0.5) / SUB
                    y = py + (sy + 0.5) / SUB
                    found = None
                    for shape, colour in reversed(layers):
                        if shape(x, y):
                            found = colour_at(colour, x, y)
                            break
                    if found is not None:
                        covered += 1
                        for i in range(3):
                            total[i] += found[i]
            if covered:
                row.append((total[0] / covered, total[1] / covered, total[2] / covered, covered / (SUB * SUB)))
            else:
                row.append((0, 0, 0, 0.0))
        rows.append(row)
    return rows


def strip(frames):
    """The frames side by side: rows of (r, g, b, alpha)."""
    rendered = [render(f) for f in frames]
    return [sum((r[y] for r in rendered), []) for y in range(SIDE)]


def rgb565(r, g, b):
    r, g, b = (max(0, min(255, int(round(v)))) for v in (r, g, b))
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)


def alpha5(alpha):
    return int(round(alpha * 31))


def picture_words(rows):
    return [[rgb565(r, g, b) if alpha5(a) else KEY for r, g, b, a in row] for row in rows]


def mask_words(rows):
    words = []
    for row in rows:
        out = []
        for _, _, _, a in row:
            level = alpha5(a)
            out.append(level << 11 | (level << 1 | level >> 4) << 5 | level)
        words.append(out)
    return words


def bmp_bytes(words):
    """A 16-bit BI_BITFIELDS BMP of rows of RGB565 words, stored bottom-up."""
    height = len(words)
    width = len(words[0])
    stride = (width * 2 + 3) // 4 * 4
    offset = 14 + 40 + 12
    image = bytearray()
    for row in reversed(words):
        line = b"".join(struct.pack("<H", w) for w in row)
        image += line + b"\0" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 16, 3, len(image), 2835, 2835, 0, 0)
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    return header + info + masks + bytes(image)


def png_bytes(pixels):
    """An 8-bit RGB PNG of rows of (r, g, b)."""
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def widen(word):
    """An RGB565 word as 8-bit channels, by bit replication."""
    r, g, b = word >> 11 & 31, word >> 5 & 63, word & 31
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


def sheet(pictures, scale=6, gap=6, columns=4):
    """Every picture as stored (colour and mask words) in a grid, each blended over a light
    background above and a dark one below, scaled up."""
    grey = (128, 128, 128)
    backgrounds = [(236, 236, 236), (48, 52, 64)]
    cell_width = max(len(p[0][0]) for p in pictures) * scale
    cell_height = 2 * SIDE * scale
    grid_rows = (len(pictures) + columns - 1) // columns
    width = gap + columns * (cell_width + gap)
    height = gap + grid_rows * (cell_height + gap)
    image = [[grey] * width for _ in range(height)]
    for index, (picture, mask) in enumerate(pictures):
        left = gap + index % columns * (cell_width + gap)
        top = gap + index // columns * (cell_height + gap)
        for half, background in enumerate(backgrounds):
            for y in range(SIDE * scale):
                for x in range(len(picture[0]) * scale):
                    word, level = picture[y // scale][x // scale], mask[y // scale][x // scale] & 31
                    colour = widen(word)
                    a = level / 31
                    image[top + half * SIDE * scale + y][left + x] = tuple(
                        int(round(colour[i] * a + background[i] * (1 - a))) for i in range(3))
    return image


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if any(arg in ("-h", "--help") for arg in argv[1:]):
        sys.stdout.write(__doc__)
        return 0
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--sheet") or argv[1].startswith("-"):
        sys.stderr.write(__doc__)
        return 2
    folder = argv[1]
    os.makedirs(os.path.join(folder, "bin"), exist_ok=True)
    pictures = []
    for name, _, frames in SMILEYS:
        rows = strip(frames)
        picture, mask = picture_words(rows), mask_words(rows)
        write(os.path.join(folder, "bin", name + ".bmp"), bmp_bytes(picture))
        write(os.path.join(folder, "bin", name + "_mask.bmp"), bmp_bytes(mask))
        pictures.append((picture, mask))
    if len(argv) == 4:
        write(argv[3], png_bytes(sheet(pictures)))
    # Written last: the build takes it as the sign that the whole set is there.
    names = "".join("%s=%s\r\n" % (name, codes) for name, codes, _ in SMILEYS)
    write(os.path.join(folder, "names.txt"), names.encode("ascii"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
