#!/usr/bin/env python3
"""Writes the skin_form fuzz target's seeds of shared records into fuzz/corpus/skin_form/.

chain_64 and chain_65: named nodes N000000, N000001, ... each a "node" whose one child is the
record of the node before it, so the last one nests 64 (taken) or 65 (refused) levels deep while
the file holds one record per level. shared_tree: the node "Shared" whose records are each shared
by both children of the level above, 2^11 - 1 elements from 11 records.
"""
import argparse
import os
import struct

TAG = "\u0421\u043a\u0438\u043d"


def name_bytes(text):
    return text.encode("utf-16-le") + b"\0\0"


def header(tree_root, string_area, string_count):
    head = bytearray(struct.pack("<23i", *([0] * 23)))
    head[0:8] = TAG.encode("utf-16-le")
    struct.pack_into("<i", head, 72, tree_root)
    struct.pack_into("<i", head, 84, string_area)
    struct.pack_into("<i", head, 88, string_count)
    return head


def record(type_name, children):
    """A record with the given child offsets and one string entry: "type" = string 0."""
    tables = 16 + 4 * len(children)
    bounds = [tables] * 4 + [tables + 4] * 3
    return (struct.pack("<7H", *bounds) + struct.pack("<H", len(children))
            + b"".join(struct.pack("<i", c) for c in children) + struct.pack("<HH", type_name, 0))


def chain_bytes(levels):
    records = []
    out = header(-1, 0, 1)
    type_name = len(out)
    out += name_bytes("type")
    names = []
    for level in range(levels + 1):
        names.append(len(out))
        out += name_bytes("N%06d" % level)
    previous_entry = None
    for level in range(levels + 1):
        entry = len(out)
        out += struct.pack("<iii", -1, -1, names[level])
        if previous_entry is None:
            struct.pack_into("<i", out, 72, entry)
        else:
            struct.pack_into("<i", out, previous_entry + 4, entry)
        records.append(len(out))
        out += record(type_name, [] if level == 0 else [records[level - 1]])
        previous_entry = entry
    return finish(out)


def shared_tree_bytes(levels):
    out = header(-1, 0, 1)
    type_name = len(out)
    out += name_bytes("type")
    name = len(out)
    out += name_bytes("Shared")
    entry = len(out)
    out += struct.pack("<iii", -1, -1, name)
    struct.pack_into("<i", out, 72, entry)
    # Each record's two children are the one record after it.
    for level in range(levels + 1):
        start = len(out)
        last = level == levels
        size = 16 + 4 + (0 if last else 8)
        out += record(type_name, [] if last else [start + size, start + size])
    return finish(out)


def finish(out):
    struct.pack_into("<i", out, 84, len(out))
    return bytes(out + name_bytes("node"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder", nargs="?", default=os.path.join(os.path.dirname(__file__), "corpus", "skin_form"),
                        help="where the seeds go (default: fuzz/corpus/skin_form)")
    folder = parser.parse_args().folder
    os.makedirs(folder, exist_ok=True)
    seeds = {"chain_64": chain_bytes(64), "chain_65": chain_bytes(65), "shared_tree": shared_tree_bytes(10)}
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
