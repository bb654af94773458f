#!/usr/bin/python3
"""Checks the web font: every character of every shipped text must have a glyph in it.

A shipped text is any file under ROOT's assets/ and samples/ that reads as UTF-8, whatever it is
called, so a new kind of text file that the subset does not know of is caught too. The font is
FONT, or else the subset made now from ROOT as the web build makes it (font-subset.py).

    font-check.py ROOT [--font FONT]     exit 0 when covered, 1 with the characters missing
"""
import argparse
import os
import subprocess
import sys
import tempfile

FOLDERS = ("assets", "samples")


def shipped_texts(root):
    for folder in FOLDERS:
        for parent, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                path = os.path.join(parent, name)
                with open(path, "rb") as f:
                    data = f.read()
                if b"\0" in data:
                    continue  # sounds and pictures
                try:
                    yield path, data.decode("utf-8")
                except UnicodeDecodeError:
                    continue


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root")
    parser.add_argument("--font")
    args = parser.parse_args()
    from fontTools.ttLib import TTFont

    with tempfile.TemporaryDirectory() as work:
        font = args.font
        if not font:
            font = os.path.join(work, "vesk.ttf")
            here = os.path.dirname(os.path.abspath(__file__))
            subprocess.run([sys.executable, os.path.join(here, "font-subset.py"), font, args.root],
                           check=True, stdout=subprocess.DEVNULL)
        covered = set(TTFont(font).getBestCmap())

    missing = {}
    checked = 0
    for path, text in shipped_texts(args.root):
        checked += 1
        for number, line in enumerate(text.splitlines(), 1):
            for c in line:
                if c.isprintable() and ord(c) not in covered:
                    missing.setdefault(c, []).append(f"{os.path.relpath(path, args.root)}:{number}")
    if not missing:
        print(f"font-check: every character of {checked} shipped texts is in the web font")
        return 0
    for c, where in sorted(missing.items()):
        print(f"font-check: {where[0]} has a character the web font lacks: U+{ord(c):04X} {c!r}"
              + (f" (and {len(where) - 1} more places)" if len(where) > 1 else ""))
    return 1


if __name__ == "__main__":
    sys.exit(main())
