#!/usr/bin/env python3
"""Draws the pictures of Parvela's own skins as PNG files (drawn for this project from shapes).

usage: draw_skin_art.py [--palette FILE] SKINS_FOLDER

The colours come from a palette file of NAME=#RRGGBB lines (skins/default.palette unless given;
skins/night.palette draws the night skin's pictures); "white" below is the palette's on_accent, the
card's white its card.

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
  menu_panel.png   32 x 32: the popup menu's white card (6-pixel corners) on a soft shadow that
                   falls a little below it, nine-patch borders at 11 and 21
  alert_card.png   32 x 48: the new-message alert's white card with an accent header band 27
                   pixels deep (rounded top corners), on the menu card's shadow; nine-patch
                   borders at 11 and 21 across, 33 and 37 down (the band lies in the fixed top)
  check.png        16 x 16: the tick of a checked menu item
  about.png, help.png, minimize.png, exit.png  20 x 20 icons of the menu's four-button row: an
                   "i" and a "?" in a ring, a chevron down in a ring, the power sign
  sms_inbox.png, sms_sent.png, sms_draft.png, sms_outbox.png  16 x 16 folder icons of a message
                   row: an envelope, a tick, a pencil, a clock (in the grey of the row's time,
                   the outbox in the accent)
  new.png, menu.png  20 x 20 icons of the main screen's buttons: a plus in a ring (a new
                   message) and three bars (the menu)
  chat_read.png, chat_unread.png  20 x 20 speech bubbles of the chat list's rows, grey for a chat
                   read and in the accent for one with unread messages, sharing chat_mask.png
  quor.png         64 x 24: the maker's wordmark "quor" in round strokes (About's logo button)
  box_empty.png, box_ticked.png  18 x 18: the contact picker's check box, empty (a grey outline
                   round the page's colour) and ticked (a white tick on the accent)
  own_mark.png     18 x 18: the mark of the open chat's own number, a ring around a dot
  add.png, write.png  24 x 24: the picker's add button ("+") and write button (a pencil), white
                   on an accent disc
  close.png        24 x 24: a white cross for the title bar's close button
  hint.png         72 x 72: the rounded square behind the ruler's large letter
  NAME_mask.png    the coverage of each rounded shape in its blue channel (0 outside, 255 inside):
                   the picture itself is opaque everywhere and the mask gives its smooth edge
                   (for the card, the shadow's share too).

Pixels are either opaque or fully transparent, so the skin compiler needs no masks for them.
Pictures drawn through the half operator (alpha 128) carry their share already: each channel
halved, since the operator adds half of what lies below.
"""
import struct
import sys
import zlib
from pathlib import Path

DEFAULT_PALETTE = Path(__file__).resolve().parent.parent / "skins" / "default.palette"
SAMPLES = 4  # per axis, for the coverage of a pixel


def read_palette(path):
    """NAME=#RRGGBB lines, blank lines and lines starting with # aside: {name: (r, g, b)}."""
    colours = {}
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, _, value = (part.strip() for part in line.partition("="))
        if len(value) != 7 or not value.startswith("#"):
            sys.exit(f"{path}:{number}: a palette line is NAME=#RRGGBB, not {line!r}")
        colours[name] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    return colours


def use_palette(path):
    """Sets the colours the pictures are drawn in."""
    global ACCENT, BUBBLE, LIGHT_GREY, MID_GREY, PALE_ACCENT, MENU_SHADOW, RED, CARD, PAGE, ON_ACCENT, ICON_GREY
    colours = read_palette(path)
    try:
        ACCENT, BUBBLE, LIGHT_GREY, MID_GREY = (colours[n] for n in ("accent", "bubble", "light_grey", "mid_grey"))
        PALE_ACCENT, MENU_SHADOW, RED, CARD = (colours[n] for n in ("pale_accent", "menu_shadow", "danger", "card"))
        PAGE, ON_ACCENT, ICON_GREY = (colours[n] for n in ("page", "on_accent", "text_meta"))
    except KeyError as missing:
        sys.exit(f"{path}: the palette has no colour {missing}")


use_palette(DEFAULT_PALETTE)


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
            return (*ON_ACCENT, 255)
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



def round_rect_distance(px, py, left, top, right, bottom, radius):
    """How far the point lies outside the rounded rectangle (0 inside)."""
    cx = min(max(px, left + radius), right - radius)
    cy = min(max(py, top + radius), bottom - radius)
    return max(0.0, ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5 - radius)


def shadowed_card(bottom, face):
    """A card from (4, 3) to (28, bottom) with 6-pixel corners over a shadow 5 pixels wide, 1.5 pixels
    lower, with face(y) the card's colour in each row: the colour of card over shadow, and their
    combined coverage as the mask."""
    card = lambda px, py: in_round_rect(px, py, 4, 3, 28, bottom, 6)

    def shadow(x, y):
        d = round_rect_distance(x + 0.5, y + 0.5, 4, 4.5, 28, bottom + 1.5, 6)
        t = min(d / 5.0, 1.0)
        return 0.28 * (1 - t) ** 2

    def mixed(x, y):
        cover = coverage(card, x, y)
        under = shadow(x, y) * (1 - cover)
        alpha = cover + under
        if alpha == 0:
            return CARD, 0.0
        colour = tuple(int(round((f * cover + c * under) / alpha)) for f, c in zip(face(y), MENU_SHADOW))
        return colour, alpha

    picture = lambda x, y: (*mixed(x, y)[0], 255)
    mask = lambda x, y: (0, 0, int(round(255 * mixed(x, y)[1])), 255)
    return picture, mask


def menu_panel():
    """The popup menu's card, from (4, 3) to (28, 27), all in the card colour."""
    return shadowed_card(27, lambda y: CARD)


def alert_card():
    """The alert's card, from (4, 3) to (28, 45); its top 27 rows are the accent band."""
    return shadowed_card(45, lambda y: ACCENT if y < 30 else CARD)


def draw_alert(folder):
    picture, mask = alert_card()
    (folder / "alert_card.png").write_bytes(png(32, 48, picture))
    (folder / "alert_card_mask.png").write_bytes(png(32, 48, mask))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return ((px - ax - t * dx) ** 2 + (py - ay - t * dy) ** 2) ** 0.5


def stroke(points, width):
    """A polyline of the given width with round ends."""
    pairs = list(zip(points, points[1:]))
    return lambda px, py: any(segment_distance(px, py, *a, *b) <= width / 2 for a, b in pairs)


def ring(cx, cy, radius, width, gap_degrees=0.0):
    """A circle's outline, open by gap_degrees around its top."""
    import math

    def inside(px, py):
        d = ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5
        if abs(d - radius) > width / 2:
            return False
        angle = math.degrees(math.atan2(px - cx, cy - py))  # 0 at the top, clockwise
        return abs(angle) >= gap_degrees / 2
    return inside


def disc(cx, cy, radius):
    return lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius


def arc(cx, cy, radius, width, start_degrees, end_degrees):
    """Part of a circle's outline, clockwise from start to end (0 at the top)."""
    import math

    def inside(px, py):
        d = ((px - cx) ** 2 + (py - cy) ** 2) ** 0.5
        angle = math.degrees(math.atan2(px - cx, cy - py)) % 360
        return abs(d - radius) <= width / 2 and (angle - start_degrees) % 360 <= (end_degrees - start_degrees) % 360
    return inside


def union(*shapes):
    return lambda px, py: any(shape(px, py) for shape in shapes)


def menu_icons():
    outline = ring(10, 10, 8.4, 1.6)
    return {
        "about": union(outline, disc(10, 6.2, 1.3), stroke([(10, 9), (10, 14.5)], 2.0)),
        "help": union(outline, arc(10, 7.9, 2.9, 1.8, 270, 150), stroke([(11.4, 10.4), (10, 11.6), (10, 12.2)], 1.8),
                      disc(10, 14.9, 1.2)),
        "minimize": union(outline, stroke([(6.4, 8.4), (10, 12), (13.6, 8.4)], 1.9)),
        "exit": union(ring(10, 10.6, 7.6, 1.9, 80), stroke([(10, 1.6), (10, 9.4)], 1.9)),
    }


def draw_menu(folder):
    picture, mask = menu_panel()
    (folder / "menu_panel.png").write_bytes(png(32, 32, picture))
    (folder / "menu_panel_mask.png").write_bytes(png(32, 32, mask))
    tick = stroke([(3.6, 8.6), (6.6, 11.6), (12.6, 4.6)], 2.2)
    (folder / "check.png").write_bytes(png(16, 16, solid(ACCENT)))
    (folder / "check_mask.png").write_bytes(png(16, 16, mask_of(tick)))
    for name, shape in menu_icons().items():
        (folder / (name + ".png")).write_bytes(png(20, 20, solid(RED if name == "exit" else ACCENT)))
        (folder / (name + "_mask.png")).write_bytes(png(20, 20, mask_of(shape)))



def message_icons():
    """The folder icons of a message row, as shapes on a 16 x 16 grid."""
    envelope = union(stroke([(2, 4), (14, 4), (14, 12), (2, 12), (2, 4)], 1.4), stroke([(2.4, 4.6), (8, 8.8), (13.6, 4.6)], 1.4))
    tick = stroke([(2.8, 8.4), (6.2, 11.8), (13.2, 4.2)], 2.0)
    pencil = union(stroke([(4.6, 11.4), (12, 4)], 3.0), stroke([(2.2, 13.8), (4.2, 11.8)], 1.6))
    clock = union(ring(8, 8, 6, 1.4), stroke([(8, 4.6), (8, 8), (10.6, 9.6)], 1.4))
    return {"sms_inbox": envelope, "sms_sent": tick, "sms_draft": pencil, "sms_outbox": clock}


def draw_message_icons(folder):
    for name, shape in message_icons().items():
        (folder / (name + ".png")).write_bytes(png(16, 16, solid(ACCENT if name == "sms_outbox" else ICON_GREY)))
        (folder / (name + "_mask.png")).write_bytes(png(16, 16, mask_of(shape)))
def main_icons():
    return {
        "new": union(ring(10, 10, 8.4, 1.6), stroke([(10, 5.4), (10, 14.6)], 2.0), stroke([(5.4, 10), (14.6, 10)], 2.0)),
        "menu": union(stroke([(4, 5.5), (16, 5.5)], 2.2), stroke([(4, 10), (16, 10)], 2.2), stroke([(4, 14.5), (16, 14.5)], 2.2)),
    }


def chat_bubble():
    body = lambda px, py: in_round_rect(px, py, 1.5, 2.5, 18.5, 14.5, 5)
    # The tail: the triangle under the bubble's lower left, pointing down and left.
    def tail(px, py):
        return 13 <= py <= 18.5 and 4.0 - 0.1 * (py - 13) <= px <= 10.5 - 1.18 * (py - 13)
    return union(body, tail)


def draw_main(folder):
    for name, shape in main_icons().items():
        (folder / (name + ".png")).write_bytes(png(20, 20, solid(ACCENT)))
        (folder / (name + "_mask.png")).write_bytes(png(20, 20, mask_of(shape)))
    (folder / "chat_read.png").write_bytes(png(20, 20, solid(MID_GREY)))
    (folder / "chat_unread.png").write_bytes(png(20, 20, solid(ACCENT)))
    (folder / "chat_mask.png").write_bytes(png(20, 20, mask_of(chat_bubble())))
def quor_wordmark():
    """The word "quor" in lower case: four letters of round strokes on an x-height of 11 pixels,
    the q's tail going down to the picture's foot."""
    width = 2.2
    return union(
        ring(8.5, 11.5, 5.0, width), stroke([(13.5, 7.0), (13.5, 22.0)], width),
        arc(24.5, 11.5, 5.0, width, 90, 270), stroke([(19.5, 6.5), (19.5, 11.5)], width),
        stroke([(29.5, 6.5), (29.5, 16.6)], width),
        ring(40.5, 11.5, 5.0, width),
        stroke([(51.5, 6.5), (51.5, 16.6)], width), arc(57.0, 12.0, 5.5, width, 285, 15),
    )


def draw_about(folder):
    (folder / "quor.png").write_bytes(png(64, 24, solid(ACCENT)))
    (folder / "quor_mask.png").write_bytes(png(64, 24, mask_of(quor_wordmark())))


def blend(under, over, share):
    return tuple(int(round(u * (1 - share) + o * share)) for u, o in zip(under, over))


def two_tone(base, mark, colour):
    """The base colour with the mark's coverage in another colour over it, opaque."""
    return lambda x, y: (*blend(colour[0], colour[1], coverage(mark, x, y)), 255)


def draw_picker(folder):
    box = lambda px, py: in_round_rect(px, py, 1, 1, 17, 17, 4)
    inner = lambda px, py: in_round_rect(px, py, 2.6, 2.6, 15.4, 15.4, 2.6)
    (folder / "box_empty.png").write_bytes(png(18, 18, two_tone(box, inner, (MID_GREY, PAGE))))
    (folder / "box_empty_mask.png").write_bytes(png(18, 18, mask_of(box)))
    tick = stroke([(4.6, 9.4), (7.6, 12.4), (13.4, 5.6)], 2.2)
    (folder / "box_ticked.png").write_bytes(png(18, 18, two_tone(box, tick, (ACCENT, ON_ACCENT))))
    (folder / "box_ticked_mask.png").write_bytes(png(18, 18, mask_of(box)))
    own = union(ring(9, 9, 7.2, 1.8), disc(9, 9, 3.2))
    (folder / "own_mark.png").write_bytes(png(18, 18, solid(ACCENT)))
    (folder / "own_mark_mask.png").write_bytes(png(18, 18, mask_of(own)))
    round_button = disc(12, 12, 11)
    plus = union(stroke([(12, 6.5), (12, 17.5)], 2.4), stroke([(6.5, 12), (17.5, 12)], 2.4))
    pencil = union(stroke([(8.2, 15.8), (15.6, 8.4)], 3.2), stroke([(16.4, 7.6), (17.2, 6.8)], 3.2),
                   lambda px, py: px >= 6 and py <= 18 and (px - 6) + (18 - py) <= 3.6 and py - px >= 9.4)
    for name, mark in (("add", plus), ("write", pencil)):
        (folder / (name + ".png")).write_bytes(png(24, 24, two_tone(round_button, mark, (ACCENT, ON_ACCENT))))
        (folder / (name + "_mask.png")).write_bytes(png(24, 24, mask_of(round_button)))
    cross = union(stroke([(7, 7), (17, 17)], 2.2), stroke([(17, 7), (7, 17)], 2.2))
    (folder / "close.png").write_bytes(png(24, 24, solid(ON_ACCENT)))
    (folder / "close_mask.png").write_bytes(png(24, 24, mask_of(cross)))
    square = lambda px, py: in_round_rect(px, py, 0, 0, 72, 72, 14)
    (folder / "hint.png").write_bytes(png(72, 72, solid(darker(ACCENT, 0.2))))
    (folder / "hint_mask.png").write_bytes(png(72, 72, mask_of(square)))


def main():
    if any(arg in ("-h", "--help") for arg in sys.argv[1:]):
        sys.stdout.write(__doc__)
        return
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "--palette":
        use_palette(args[1])
        args = args[2:]
    if len(args) != 1 or args[0].startswith("-"):
        sys.exit(__doc__)
    folder = Path(args[0])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "bubble.png").write_bytes(png(24, 24, bubble))
    (folder / "splash_logo.png").write_bytes(png(64, 64, logo))
    (folder / "title_bar.png").write_bytes(png(4, 24, title_bar))
    draw_controls(folder)
    draw_menu(folder)
    draw_message_icons(folder)
    draw_main(folder)
    draw_about(folder)
    draw_picker(folder)
    draw_alert(folder)


if __name__ == "__main__":
    main()
