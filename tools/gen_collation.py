#!/usr/bin/env python3
"""Generates foundation/locale/collation_weights.cpp: the rank of every character U+0000 to
U+0FFF in the contact list's alphabetical order.

The order, from first to last rank:
  0..90      digits grouped by value, ASCII first ('0' = 1 ... '9' = 82), CR and LF among the
             zeros; U+0000 and U+0660 share rank 0
  91..1701   characters with no place in the order, by code point (U+01F6 first)
  1702..1759 control characters
  1760..     apostrophe, hyphen-minus, soft hyphen, combining marks, blanks, punctuation,
             symbols, Latin (upper case before lower case, plain letter before its accented
             forms), Greek and Coptic, Cyrillic, then Armenian, Hebrew, Arabic, the Indic
             scripts, Thai and the rest.

Some ranks are fixed (ANCHORS); each stretch between two of them is filled from its pool of
characters, dropping the optional ones (U+01F6 and above) with the highest code points when a
pool is larger than its stretch. Whatever is left has no place in the order.

Usage: tools/gen_collation.py [output path]   (standard library only)
"""

import re
import sys
import unicodedata

SIZE = 0x1000
LAST_RANK = SIZE - 2  # ranks 0..4094; rank 0 is shared
FIRST_UNPLACED = 0x01F6
UNPLACED_RANKS = (91, 1701)
CONTROL_RANKS = (1702, 1759)

# Ranks that the order must give these characters exactly.
ANCHORS = {
    0x0000: 0, 0x0660: 0, 0x0030: 1, 0x000D: 2, 0x000A: 3,
    0x0031: 10, 0x0039: 82, 0x01F6: 91,
    0x0027: 1760, 0x002D: 1761,
    0x0020: 2032, 0x00A0: 2034, 0x0021: 2039, 0x0023: 2040, 0x0028: 2044, 0x0029: 2045,
    0x002C: 2047, 0x002E: 2048, 0x0040: 2053, 0x005F: 2059, 0x002B: 2127,
    0x0041: 2221, 0x0061: 2222, 0x00C1: 2224, 0x00C0: 2226, 0x00E0: 2227,
    0x0042: 2263, 0x0062: 2264, 0x00C7: 2283,
    0x0045: 2315, 0x0065: 2316, 0x00C9: 2317, 0x00E9: 2318,
    0x00DF: 2591, 0x005A: 2681, 0x007A: 2682,
    0x0391: 2708, 0x03B1: 2709,
    0x0410: 2809, 0x0430: 2810, 0x0415: 2829, 0x0435: 2830, 0x0401: 2833, 0x0451: 2834,
    0x0416: 2841, 0x042F: 2965, 0x044F: 2966,
}


def name(cp):
    return unicodedata.name(chr(cp), '')


def category(cp):
    return unicodedata.category(chr(cp))


def assigned(cp):
    return category(cp) != 'Cn'


def optional(cp):
    return cp >= FIRST_UNPLACED and cp not in ANCHORS


# ---------------------------------------------------------------------------------------------
# Digits

DIGIT_SCRIPTS = [0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0BE6]


def digit_ranks():
    """Code point -> rank for the digit group (ranks 0..90)."""
    ranks = {0x0000: 0, 0x0660: 0, 0x0030: 1, 0x000D: 2, 0x000A: 3}
    # The other scripts' zeros (the Tamil zero is not a digit here).
    for i, base in enumerate(DIGIT_SCRIPTS[1:7]):
        ranks[base] = 4 + i
    for value in range(1, 10):
        first = 9 * value + 1
        ranks[0x30 + value] = first
        for i, base in enumerate(DIGIT_SCRIPTS):
            ranks[base + value] = first + 1 + i
    return ranks


def controls():
    elsewhere = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D}
    return [cp for cp in list(range(0x02, 0x20)) + list(range(0x7F, 0xA0)) if cp not in elsewhere]


# ---------------------------------------------------------------------------------------------
# Latin

# Secondary order of the accents: the first combining mark of a letter's decomposition.
ACCENTS = [0x0301, 0x0300, 0x0306, 0x0302, 0x030C, 0x030A, 0x0308, 0x030B, 0x0303, 0x0307,
           0x0311, 0x030F, 0x0326, 0x0327, 0x0328, 0x0304, 0x0309, 0x031B, 0x0323]
# Then the letters that carry their mark in the name only.
NAMED_MARKS = ['STROKE', 'BAR', 'TOPBAR', 'HOOK', 'CURL', 'TAIL', 'RETROFLEX', 'LEFT HOOK',
               'MIDDLE TILDE', 'BELT', 'LONG LEG', 'DESCENDER', 'PALATAL', 'SWASH']

SINGLE_LETTER = re.compile(r'^LATIN (?:CAPITAL |SMALL )?(?:LETTER|LIGATURE) (?:SMALL CAPITAL )?([A-Z])(?: WITH (.*))?$')
SMALL_CAPITAL = re.compile(r'^LATIN LETTER SMALL CAPITAL ([A-Z])$')

# Letters that are not one base letter with a mark: the letter whose group they join, in the
# order they follow its plain and accented forms.
LATIN_EXTRAS = {
    'A': [0x00AA, 0x00C6, 0x00E6, 0x01E2, 0x01E3, 0x01FC, 0x01FD, 0x0250, 0x0251, 0x0252],
    'B': [0x0184, 0x0185],
    'C': [0x0297],
    'D': [0x00D0, 0x00F0, 0x0189, 0x0256, 0x018D, 0x01C4, 0x01C5, 0x01C6, 0x01F1, 0x01F2, 0x01F3,
          0x0238, 0x02A3, 0x02A4, 0x02A5],
    'E': [0x018E, 0x01DD, 0x018F, 0x0259, 0x0190, 0x025B, 0x0258, 0x025A, 0x025C, 0x025D, 0x025E],
    'G': [0x0194, 0x0263, 0x0261, 0x0264],
    'H': [0x0195, 0x0265, 0x0267, 0x02B0, 0x02B1],
    'I': [0x0131, 0x0132, 0x0133, 0x0196, 0x0269],
    'J': [0x02B2],
    'K': [0x0138, 0x029E],
    'L': [0x019B, 0x01C7, 0x01C8, 0x01C9, 0x026E, 0x02AA, 0x02AB, 0x02E1],
    'M': [0x019C, 0x026F, 0x0270],
    'N': [0x0149, 0x014A, 0x014B, 0x01CA, 0x01CB, 0x01CC],
    'O': [0x00BA, 0x0152, 0x0153, 0x0186, 0x0254, 0x01A2, 0x01A3, 0x0275, 0x0276, 0x0223, 0x0222],
    'Q': [0x0239],
    'R': [0x01A6, 0x0279, 0x027A, 0x027B, 0x027F, 0x02B3, 0x02B4, 0x02B5, 0x02B6],
    'S': [0x017F, 0x01A9, 0x0283, 0x0284, 0x0285, 0x0286, 0x01AA, 0x02E2],
    'T': [0x0287, 0x02A6, 0x02A7, 0x02A8],
    'U': [0x01B1, 0x028A],
    'V': [0x0245, 0x028C],
    'W': [0x028D, 0x02B7],
    'X': [0x02E3],
    'Y': [0x028E, 0x02B8],
}
# After z: the letters beyond the alphabet.
AFTER_Z = [0x00DE, 0x00FE, 0x01B7, 0x0292, 0x01B8, 0x01B9, 0x01BA, 0x01EE, 0x01EF, 0x0293,
           0x01BF, 0x01F7, 0x01A7, 0x01A8, 0x01BC, 0x01BD, 0x01BB, 0x01BE,
           0x0294, 0x0295, 0x0296, 0x02A1, 0x02A2]


def latin_letter_groups():
    """Base letter -> its letters, in order: upper case before lower case, plain before marked."""
    groups = {letter: [] for letter in 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'}
    for cp in range(SIZE):
        n = name(cp)
        m = SINGLE_LETTER.match(n) or SMALL_CAPITAL.match(n)
        if m and 'DOTLESS' not in n:
            groups[m.group(1)].append(cp)

    def lower_of(cp):
        low = chr(cp).lower()
        return ord(low) if len(low) == 1 else cp

    def mark_rank(cp):
        decomposition = unicodedata.normalize('NFD', chr(cp))
        if len(decomposition) > 1 and ord(decomposition[1]) in ACCENTS:
            return ACCENTS.index(ord(decomposition[1]))
        if len(decomposition) > 1:
            return len(ACCENTS)
        n = name(cp)
        for i, mark in enumerate(NAMED_MARKS):
            if 'WITH ' + mark in n:
                return len(ACCENTS) + 1 + i
        if 'SMALL CAPITAL' in n:
            return len(ACCENTS) + 1 + len(NAMED_MARKS)
        return -1  # the plain letter

    def key(cp):
        low = lower_of(cp)
        return (mark_rank(low), low, cp == low)

    ordered = {}
    for letter, members in groups.items():
        members.sort(key=key)
        extras = LATIN_EXTRAS.get(letter, [])
        ordered[letter] = members + [cp for cp in extras if cp not in members]
    return ordered


# ---------------------------------------------------------------------------------------------
# Greek and Cyrillic

def greek():
    """Greek letters grouped by base letter (upper before lower), then the archaic letters and
    Coptic."""
    letters = {}
    rest = []
    for cp in range(0x0370, 0x0400):
        if not assigned(cp) or category(cp)[0] != 'L':
            continue
        base = unicodedata.normalize('NFD', chr(cp))[0]
        n = name(cp)
        m = re.match(r'^GREEK (?:CAPITAL|SMALL) LETTER (\w+)', n)
        if m and 0x0391 <= ord(base.upper()) <= 0x03A9:
            letters.setdefault(ord(base.upper()), []).append(cp)
        elif m and ('FINAL SIGMA' in n):
            letters.setdefault(0x03A3, []).append(cp)
        else:
            rest.append(cp)

    def key(cp):
        low = chr(cp).lower()
        low = ord(low) if len(low) == 1 else cp
        plain = len(unicodedata.normalize('NFD', chr(low))) == 1
        return (not plain, low, cp == low)

    order = []
    for base in sorted(letters):
        order += sorted(letters[base], key=key)
    return order + rest


# The Russian alphabet with the letters of other languages after the letter they follow.
CYRILLIC_START = [0x0410, 0x0430, 0x04D0, 0x04D1, 0x0411, 0x0431, 0x0412, 0x0432,
                  0x0413, 0x0433, 0x0403, 0x0453, 0x0490, 0x0491, 0x0492, 0x0493,
                  0x0414, 0x0434, 0x0402, 0x0452,
                  0x0415, 0x0435, 0x0400, 0x0450, 0x0401, 0x0451, 0x04D6, 0x04D7, 0x0404, 0x0454,
                  0x04D8, 0x04D9]
CYRILLIC_MAIN = [
    (0x0416, [0x04C1, 0x04C2, 0x04DC, 0x04DD, 0x0496, 0x0497]),
    (0x0417, [0x04DE, 0x04DF, 0x0498, 0x0499, 0x0405, 0x0455, 0x04E0, 0x04E1]),
    (0x0418, [0x040D, 0x045D, 0x04E2, 0x04E3, 0x04E4, 0x04E5, 0x0406, 0x0456, 0x0407, 0x0457]),
    (0x0419, [0x0408, 0x0458]),
    (0x041A, [0x040C, 0x045C, 0x049A, 0x049B, 0x049C, 0x049D, 0x049E, 0x049F, 0x04A0, 0x04A1]),
    (0x041B, [0x0409, 0x0459]),
    (0x041C, []),
    (0x041D, [0x040A, 0x045A, 0x04A2, 0x04A3, 0x04A4, 0x04A5]),
    (0x041E, [0x04E6, 0x04E7, 0x04E8, 0x04E9, 0x04EA, 0x04EB]),
    (0x041F, [0x04A6, 0x04A7]),
    (0x0420, [0x048E, 0x048F]),
    (0x0421, [0x04AA, 0x04AB]),
    (0x0422, [0x04AC, 0x04AD, 0x040B, 0x045B]),
    (0x0423, [0x040E, 0x045E, 0x04EE, 0x04EF, 0x04F0, 0x04F1, 0x04F2, 0x04F3, 0x04AE, 0x04AF,
              0x04B0, 0x04B1]),
    (0x0424, []),
    (0x0425, [0x04B2, 0x04B3, 0x04BA, 0x04BB]),
    (0x0426, [0x04B4, 0x04B5]),
    (0x0427, [0x04F4, 0x04F5, 0x04B6, 0x04B7, 0x04B8, 0x04B9, 0x04CB, 0x04CC, 0x040F, 0x045F]),
    (0x0428, []),
    (0x0429, []),
    (0x042A, []),
    (0x042B, [0x04F8, 0x04F9]),
    (0x042C, [0x048C, 0x048D]),
    (0x042D, [0x04EC, 0x04ED]),
    (0x042E, []),
    (0x042F, []),
]


def cyrillic_main():
    order = []
    for capital, followers in CYRILLIC_MAIN:
        order += [capital, capital + 0x20]
        order += followers
    return order


# ---------------------------------------------------------------------------------------------
# Blanks, punctuation and symbols

PUNCTUATION = [0x0021, 0x0023, 0x0024, 0x0025, 0x0026, 0x0028, 0x0029, 0x002A, 0x002C, 0x002E,
               0x002F, 0x003A, 0x003B, 0x003F, 0x0040, 0x005B, 0x005C, 0x005D, 0x005E, 0x02C6,
               0x005F]
MORE_PUNCTUATION = [0x0060, 0x007B, 0x007C, 0x007D, 0x007E, 0x00A1, 0x00BF, 0x00A6, 0x00A7,
                    0x00B6, 0x00B7, 0x00A8, 0x00AF, 0x00B4, 0x00B8]
QUOTES = [0x0022, 0x00AB, 0x00BB, 0x05F4]
FIRST_SYMBOLS = [0x002B, 0x003C, 0x003D, 0x003E, 0x00B1, 0x00D7, 0x00F7, 0x00AC, 0x00A2, 0x00A3,
                 0x00A4, 0x00A5, 0x00A9, 0x00AE, 0x00B0, 0x00B5, 0x00B9, 0x00B2, 0x00B3, 0x00BC,
                 0x00BD, 0x00BE, 0x01C0, 0x01C1, 0x01C2, 0x01C3]
BLANKS_BEFORE_SPACE = [0x0001, 0x000B, 0x000C]
BETWEEN_SPACES = [0x0009]

MARK_BLOCKS = [(0x0300, 0x0370), (0x0483, 0x048A), (0x0591, 0x05C8), (0x0610, 0x061B),
               (0x064B, 0x0660), (0x0670, 0x0671), (0x06D6, 0x06EE), (0x0711, 0x0712),
               (0x0730, 0x074B), (0x07A6, 0x07B1), (0x07EB, 0x07F4)]


# Scripts of the rest that keep their place first: Cyrillic to Arabic, Devanagari and Thai.
TAIL_KEPT = [(0x0400, 0x0700), (0x0900, 0x0980), (0x0E00, 0x0E80)]


def in_ranges(ranges):
    return [cp for first, end in ranges for cp in range(first, end) if assigned(cp)]


# ---------------------------------------------------------------------------------------------
# Building the order

class Order:
    def __init__(self):
        self.ranks = {}
        self.taken = set()
        self.sequence = []  # code points from rank 1760 on

    def free(self, cps):
        seen = set()
        result = []
        for cp in cps:
            if cp not in self.taken and cp not in seen and cp < SIZE:
                seen.add(cp)
                result.append(cp)
        return result

    def stretch(self, pool, slots, what, keep=()):
        """The pool fitted to `slots` ranks, dropping optional characters from the highest code
        point down as needed; characters within the `keep` ranges are dropped last."""
        pool = self.free(pool)
        excess = len(pool) - slots
        if excess < 0:
            raise SystemExit('%s: %d characters for %d ranks' % (what, len(pool), slots))
        def kept_first(cp):
            return (not any(first <= cp < end for first, end in keep), cp)
        droppable = sorted((cp for cp in pool if optional(cp)), key=kept_first, reverse=True)
        if len(droppable) < excess:
            raise SystemExit('%s: %d characters too many' % (what, excess - len(droppable)))
        dropped = set(droppable[:excess])
        kept = [cp for cp in pool if cp not in dropped]
        self.append(kept)
        return kept

    def append(self, cps):
        for cp in cps:
            if cp in self.taken:
                raise SystemExit('U+%04X placed twice' % cp)
            self.taken.add(cp)
            self.sequence.append(cp)

    def rank_of_next(self):
        return 1760 + len(self.sequence)

    def to(self, anchor, pool, what):
        """Fills up to the anchor's rank, then places the anchor."""
        pool = list(pool)
        if anchor in pool:
            pool = pool[:pool.index(anchor)]
        slots = ANCHORS[anchor] - self.rank_of_next()
        self.stretch(pool, slots, what)
        self.append([anchor])


def build():
    order = Order()
    for cp, rank in digit_ranks().items():
        order.ranks[cp] = rank
        order.taken.add(cp)
    control_list = controls()
    assert len(control_list) == CONTROL_RANKS[1] - CONTROL_RANKS[0] + 1
    for i, cp in enumerate(control_list):
        order.ranks[cp] = CONTROL_RANKS[0] + i
        order.taken.add(cp)

    latin = latin_letter_groups()
    greek_letters = greek()
    cyrillic = cyrillic_main()
    # Claimed by the letter groups later on, so the pools of marks and symbols leave them.
    reserved = set(cp for group in latin.values() for cp in group) | set(AFTER_Z)
    reserved |= set(greek_letters) | set(CYRILLIC_START) | set(cyrillic)
    reserved |= set(PUNCTUATION) | set(MORE_PUNCTUATION) | set(QUOTES) | set(FIRST_SYMBOLS)
    reserved |= set(BLANKS_BEFORE_SPACE) | set(BETWEEN_SPACES)

    def unreserved(cps):
        return [cp for cp in cps if cp not in reserved]

    order.append([0x0027, 0x002D, 0x00AD])
    marks = unreserved(in_ranges(MARK_BLOCKS) + in_ranges([(0x02B0, 0x0300)]))
    marks = order.free(marks)
    slots = ANCHORS[0x0020] - order.rank_of_next() - len(BLANKS_BEFORE_SPACE)
    order.stretch(marks, slots, 'combining marks')
    order.append(BLANKS_BEFORE_SPACE + [0x0020])
    order.to(0x00A0, BETWEEN_SPACES, 'blanks')
    order.to(0x0021, QUOTES, 'quotes')
    order.append(PUNCTUATION[1:])
    assert order.rank_of_next() - 1 == ANCHORS[0x005F]

    other_punctuation = unreserved(cp for cp in range(0x0370, SIZE)
                                   if assigned(cp) and category(cp)[0] == 'P')
    order.to(0x002B, MORE_PUNCTUATION + other_punctuation, 'punctuation')
    symbols = unreserved(cp for cp in range(0x02B0, SIZE) if assigned(cp) and category(cp)[0] == 'S')
    order.to(0x0041, FIRST_SYMBOLS[1:] + symbols, 'symbols')

    # Latin: each stretch between two fixed ranks.
    order.append([0x0061, 0x00AA, 0x00C1, 0x00E1, 0x00C0, 0x00E0])
    assert ANCHORS[0x00E0] == order.rank_of_next() - 1
    order.to(0x0042, latin['A'], 'A')
    order.append([0x0062])
    order.to(0x00C7, latin['B'] + latin['C'], 'B and C')
    order.to(0x0045, latin['C'] + latin['D'], 'C and D')
    order.append([0x0065, 0x00C9, 0x00E9])
    order.to(0x00DF, [cp for letter in 'EFGHIJKLMNOPQRS' for cp in latin[letter]], 'E to S')
    order.to(0x005A, [cp for letter in 'TUVWXY' for cp in latin[letter]], 'T to Y')
    order.append([0x007A])
    order.to(0x0391, latin['Z'] + AFTER_Z, 'after z')

    order.append([0x03B1])
    order.to(0x0410, greek_letters, 'Greek and Coptic')
    order.append([0x0430])
    order.to(0x0415, CYRILLIC_START, 'Cyrillic to E')
    order.append([0x0435])
    order.to(0x0401, CYRILLIC_START, 'Cyrillic E')
    order.append([0x0451])
    order.to(0x0416, CYRILLIC_START, 'Cyrillic to ZHE')
    order.to(0x042F, cyrillic, 'Cyrillic to YA')
    order.append([0x044F])

    # The rest, by code point: what is left of Cyrillic, Armenian, Hebrew, Arabic, the Indic
    # scripts, Thai and the others. Syriac to the Arabic extensions have no place; of the
    # scripts after Devanagari those with the highest code points give way first.
    rest = [cp for cp in range(0x0400, SIZE) if assigned(cp) and not 0x0700 <= cp < 0x0900]
    order.stretch(rest, LAST_RANK - order.rank_of_next() + 1, 'the rest', keep=TAIL_KEPT)

    for i, cp in enumerate(order.sequence):
        order.ranks[cp] = 1760 + i
    unplaced = [cp for cp in range(SIZE) if cp not in order.ranks]
    if len(unplaced) != UNPLACED_RANKS[1] - UNPLACED_RANKS[0] + 1:
        raise SystemExit('%d characters without a place' % len(unplaced))
    for i, cp in enumerate(unplaced):
        order.ranks[cp] = UNPLACED_RANKS[0] + i
    return [order.ranks[cp] for cp in range(SIZE)]


def check(weights):
    for cp, rank in ANCHORS.items():
        if weights[cp] != rank:
            raise SystemExit('U+%04X has rank %d, not %d' % (cp, weights[cp], rank))
    ranks = sorted(weights)
    if ranks != [0] + list(range(LAST_RANK + 1)):
        raise SystemExit('the ranks are not 0..%d with 0 twice' % LAST_RANK)


def write(weights, path):
    lines = [
        '// Generated by tools/gen_collation.py: do not edit.',
        '#include <foundation/locale/collation.h>',
        '',
        'std::array<std::uint32_t, 4096> const collation_weights { {',
    ]
    for row in range(0, SIZE, 16):
        values = ', '.join('%4d' % w for w in weights[row:row + 16])
        lines.append('    %s, // U+%04X' % (values, row))
    lines.append('} };')
    with open(path, 'w', encoding='ascii') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    if any(arg in ('-h', '--help') for arg in sys.argv[1:]):
        sys.stdout.write(__doc__)
        return
    if len(sys.argv) > 2 or (len(sys.argv) == 2 and sys.argv[1].startswith('-')):
        sys.exit(__doc__)
    path = sys.argv[1] if len(sys.argv) > 1 else 'foundation/locale/collation_weights.cpp'
    weights = build()
    check(weights)
    write(weights, path)


if __name__ == '__main__':
    main()
