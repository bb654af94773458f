#!/usr/bin/python3
"""Checks the web fonts:

- the whole font: every character of every shipped text must have a glyph in it. A shipped text
  is any file under ROOT's assets/ and samples/ that reads as UTF-8, whatever it is called, so a
  new kind of text file that the subset does not know of is caught too;
- the first screen's font: every character the selection screen can show must have a glyph in
  it. What it can show is found here by following the selection scene (the first of
  assets/Scenes/BuildList.xml) rather than by the subset's own list: the scene's texts, every
  file under assets/Resources that the scene or the code of its components names (a prefab, a
  text it opens, a picture's texts), and the strings of the program's sources. A panel the
  scene comes to open from a file of its own is caught so.

The fonts are FONT and FIRST_FONT, or else the subsets made now from ROOT as the web build makes
them (font-subset.py).

    font-check.py ROOT [--font FONT] [--first-font FIRST_FONT]    exit 0 when covered, 1 with the characters missing
"""
import argparse
import os
import re
import runpy
import subprocess
import sys
import tempfile
import types
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDERS = ("assets", "samples")
SOURCE_FOLDERS = ("engine", "framework", "game", "app")
# The subsetter's own readers, so both tools find the first screen's texts alike (its file name
# has a dash, so it is run for its functions rather than imported).
font_subset = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "font-subset.py")))


def read_text(path):
    with open(path, "rb") as f:
        data = f.read()
    if b"\0" in data:
        return None  # sounds and pictures
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return None


def shipped_texts(root):
    for folder in FOLDERS:
        for parent, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                path = os.path.join(parent, name)
                text = read_text(path)
                if text is not None:
                    yield path, text


def shown_text(path, text):
    """What of a file can be shown: a picture's <text> elements only, any other file whole."""
    if not path.endswith(".svg"):
        return text
    try:
        tree = ET.fromstring(text)
    except ET.ParseError:
        return text
    lines = ["".join(e.itertext()) for e in tree.iter() if e.tag.rsplit("}", 1)[-1] == "text"]
    return "\n".join(lines)


def first_screen_texts(root):
    """(path, text) of what the selection screen can show, found from its scene."""
    resources = os.path.join(root, "assets", "Resources")
    by_name = {}
    for parent, _, names in os.walk(resources):
        for name in names:
            path = os.path.join(parent, name)
            by_name.setdefault(os.path.splitext(os.path.relpath(path, resources))[0], []).append(path)
    sources = {}
    for folder in SOURCE_FOLDERS:
        for parent, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(".cpp"):
                    sources.setdefault(name[:-4], []).append(os.path.join(parent, name))

    seen = set()
    todo = [font_subset.first_scene(root)]
    while todo:
        path = todo.pop()
        if path in seen:
            continue
        seen.add(path)
        text = read_text(path)
        if text is None:
            continue
        yield path, shown_text(path, text)
        if not path.endswith((".scene", ".prefab")):
            continue
        try:
            document = ET.fromstring(text)
        except ET.ParseError:
            continue
        names = set()
        for element in document.iter():
            names.update(element.attrib.values())
            # A component's code may open files by name too.
            for source in sources.get(element.tag, []):
                with open(source, encoding="utf-8") as f:
                    names.update(re.findall(r'"((?:[^"\\\n]|\\.)*)"', f.read()))
        for name in names:
            todo += by_name.get(name.strip().lstrip("/"), [])
    for parent, _, files in sorted(os.walk(root)):
        if os.path.relpath(parent, root).split(os.sep)[0] not in SOURCE_FOLDERS:
            continue
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                path = os.path.join(parent, name)
                with open(path, encoding="utf-8") as f:
                    yield path, font_subset.string_literals(f.read())


def missing_from(font, texts, root):
    from fontTools.ttLib import TTFont

    covered = set(TTFont(font).getBestCmap())
    missing = {}
    checked = 0
    for path, text in texts:
        checked += 1
        for number, line in enumerate(text.splitlines(), 1):
            for c in line:
                if c.isprintable() and ord(c) not in covered:
                    missing.setdefault(c, []).append(f"{os.path.relpath(path, root)}:{number}")
    return missing, checked


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("root")
    parser.add_argument("--font")
    parser.add_argument("--first-font")
    args = parser.parse_args()

    failed = False
    with tempfile.TemporaryDirectory() as work:
        checks = [("web font", args.font, [], shipped_texts(args.root), "shipped texts"),
                  ("first screen's font", args.first_font, ["--first"], first_screen_texts(args.root),
                   "texts the first screen can show")]
        for label, font, options, texts, what in checks:
            if not font:
                font = os.path.join(work, "font.ttf")
                subprocess.run([sys.executable, os.path.join(HERE, "font-subset.py"), font, args.root, *options],
                               check=True, stdout=subprocess.DEVNULL)
            missing, checked = missing_from(font, texts, args.root)
            if not missing:
                print(f"font-check: every character of {checked} {what} is in the {label}")
                continue
            failed = True
            for c, where in sorted(missing.items()):
                print(f"font-check: {where[0]} has a character the {label} lacks: U+{ord(c):04X} {c!r}"
                      + (f" (and {len(where) - 1} more places)" if len(where) > 1 else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
