#!/usr/bin/env python3
"""Checks that the language files hold every key the program shows.

usage: check_language_keys.py REPOSITORY

The keys looked for:
  - every literal passed to translate or translate_or in foundation/, toolkit/ and chat/
    (translate(u"Version"), properties.translate_or(u"X", ...)),
  - every literal given a menu item as its name there (MenuItem(u"Cancel", ...), MenuItem cancel(u"Cancel",
    ...), item.name = u"Cancel", items.emplace_back(u"About", ...)),
  - every text key of the skins: the text="..." attributes of skins/*.xml, from which the install
    folder's skins are compiled (the night skin from default.xml); not splash.xml, which is shown
    before any language is loaded, so its texts are shown as they are.
Each must be in languages/english.lng and in languages/russian.lng, and the two files must hold
the same keys. A key that is missing is named with the file to add it to and where it is used, one
line each, and the check exits 1; otherwise it prints the number of keys and exits 0.
A language line is "key=value"; the key ends at the first "=" or white space, as the program reads it.
"""
import re
import sys
from pathlib import Path

SOURCE_FOLDERS = ("foundation", "toolkit", "chat")
LANGUAGES = ("english", "russian")
LITERAL = r'u"((?:[^"\\]|\\.)+)"'
USES = [
    re.compile(r"\btranslate(?:_or)?\s*\(\s*" + LITERAL),
    re.compile(r"\bMenuItem\s*(?:\w+\s*)?[({]\s*" + LITERAL),
    re.compile(r"\.name\s*=\s*" + LITERAL),
    re.compile(r"\bitems\.emplace_back\s*\(\s*" + LITERAL),
]
SKIN_TEXT = re.compile(r'\stext="([^"]*)"')


def language_keys(path):
    keys = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        key = re.split(r"[=\s]", line, maxsplit=1)[0]
        if key:
            keys.setdefault(key, number)
    return keys


def used_keys(root):
    """key -> the first place that uses it, "file:line"."""
    used = {}
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                for use in USES:
                    for key in use.findall(line):
                        used.setdefault(key, f"{path.relative_to(root)}:{number}")
    for path in sorted((root / "skins").glob("*.xml")):
        if path.name == "splash.xml":
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            for key in SKIN_TEXT.findall(line):
                if key:
                    used.setdefault(key, f"{path.relative_to(root)}:{number}")
    return used


def main(argv):
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        sys.stdout.write(__doc__)
        return 0
    if len(argv) != 2 or argv[1].startswith("-"):
        sys.stderr.write(__doc__)
        return 2
    root = Path(argv[1])
    files = {name: root / "languages" / (name + ".lng") for name in LANGUAGES}
    tables = {name: language_keys(path) for name, path in files.items()}
    problems = []
    named = set()  # (file, key) already reported
    for key, where in sorted(used_keys(root).items()):
        for name, table in tables.items():
            if key not in table:
                named.add((name, key))
                problems.append(f"{files[name].relative_to(root)}: no key {key} (used at {where})")
    for name, table in tables.items():
        for other, other_table in tables.items():
            for key in sorted(set(table) - set(other_table) - {k for n, k in named if n == other}):
                problems.append(f"{files[other].relative_to(root)}: no key {key} (which {files[name].relative_to(root)} "
                                f"has at line {table[key]})")
    if problems:
        sys.stderr.write("".join(line + "\n" for line in problems))
        sys.stderr.write(f"{len(problems)} missing; add each key=value line to the file named\n")
        return 1
    print(f"language keys: {len(tables[LANGUAGES[0]])} in each file, every used key present")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
