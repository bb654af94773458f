#!/usr/bin/python3
"""Makes the web build's fonts, subsets of the desktop's font (the one fontconfig finds for
Chinese, WenQuanYi Micro Hei), each with printable ASCII too:

- the whole subset, every character the app can show: the shipped texts (every text file under
  assets/ and samples/: scenes, templates, dialogue, the story, the privacy lists) and the
  program's own sources (engine/, framework/, game/ and app/), so a label the code writes is
  covered too;
- with --first, the first screen's share: what the selection screen can show before the whole
  one has come. That is the selection scene (the first of assets/Scenes/BuildList.xml), what it
  opens (the privacy lists; its dialogs and the reward prompts are in the scene or the code) and
  the strings of the program's sources (the host's exit dialog, the prompts the game code
  writes, the engine's messages). The first package carries this one and the whole one follows
  it (tools/web/split.py).

    font-subset.py OUT.ttf ROOT [--first] [--font FILE]   writes the subset, prints how many characters
    font-subset.py --characters ROOT [--first]            prints the characters, one line
"""
import argparse
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

TEXT_SUFFIXES = {".xml", ".txt", ".dialogue", ".scene", ".prefab", ".svg", ".script", ".json", ".md"}
CODE_SUFFIXES = {".cpp", ".h"}
TEXT_FOLDERS = ("assets", "samples")
CODE_FOLDERS = ("engine", "framework", "game", "app")


def files_under(root, folders, suffixes):
    for folder in folders:
        for parent, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if os.path.splitext(name)[1].lower() in suffixes:
                    yield os.path.join(parent, name)


def characters(root):
    found = {chr(c) for c in range(0x20, 0x7F)}
    for path in list(files_under(root, TEXT_FOLDERS, TEXT_SUFFIXES)) + list(files_under(root, CODE_FOLDERS, CODE_SUFFIXES)):
        with open(path, encoding="utf-8") as f:
            found.update(c for c in f.read() if c.isprintable() or c == "\u3000")
    return found


# What the selection screen opens by name from its code, under assets/Resources.
FIRST_SCREEN_OPENS = ("隐私政策清单文本",)
# A C++ string literal, and what may hold a quote that starts none: comments, character literals.
CPP_TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|\'(?:[^\'\\\n]|\\.)*\'|"((?:[^"\\\n]|\\.)*)"', re.S)


def string_literals(code):
    """The text of CODE with everything but its string literals' contents blanked, lines kept."""
    out = [c if c == "\n" else " " for c in code]
    for m in CPP_TOKEN.finditer(code):
        if m.group(1) is not None:
            out[m.start(1):m.end(1)] = m.group(1)
    return "".join(out)


def first_scene(root):
    build_list = os.path.join(root, "assets", "Scenes", "BuildList.xml")
    try:
        scenes = ET.parse(build_list).getroot().findall("Scene")
    except (OSError, ET.ParseError) as e:
        sys.exit(f"font-subset: cannot read the scene list {build_list}: {e}")
    if not scenes or not scenes[0].get("name"):
        sys.exit(f"font-subset: {build_list} names no scene")
    return os.path.join(root, "assets", "Scenes", scenes[0].get("name") + ".scene")


def first_screen_texts(root):
    """(path, text) of everything the first screen can show; a source file's text is its string
    literals alone, at their lines."""
    paths = [first_scene(root)]
    for folder in FIRST_SCREEN_OPENS:
        paths += list(files_under(os.path.join(root, "assets", "Resources"), (folder,), TEXT_SUFFIXES))
    for path in paths:
        with open(path, encoding="utf-8") as f:
            yield path, f.read()
    for path in files_under(root, CODE_FOLDERS, CODE_SUFFIXES):
        with open(path, encoding="utf-8") as f:
            yield path, string_literals(f.read())


def first_screen_characters(root):
    found = {chr(c) for c in range(0x20, 0x7F)}
    for _, text in first_screen_texts(root):
        found.update(c for c in text if c.isprintable() or c == "\u3000")
    return found


def system_font():
    out = subprocess.run(["fc-match", "-f", "%{file}\n%{index}", "WenQuanYi Micro Hei:lang=zh-cn"],
                         check=True, capture_output=True, text=True).stdout.split("\n")
    return out[0], int(out[1] or 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out", nargs="?")
    parser.add_argument("root")
    parser.add_argument("--font", help="the font file (default: fontconfig's match)")
    parser.add_argument("--characters", action="store_true", help="print the characters and stop")
    parser.add_argument("--first", action="store_true", help="the first screen's share")
    args = parser.parse_args()
    chars = first_screen_characters(args.root) if args.first else characters(args.root)
    if args.characters:
        print("".join(sorted(chars)))
        return 0
    if not args.out:
        parser.error("OUT.ttf is wanted")
    font, index = (args.font, 0) if args.font else system_font()
    try:
        from fontTools import subset
    except ImportError:
        sys.exit("font-subset: fontTools is missing (Debian's python3-fonttools; bash tools/web/setup.sh installs it)")
    options = subset.Options()
    options.font_number = index
    # What the desktop's font has and the renderer may use: kerning and hinting stay, the
    # missing-glyph box too, so a character outside the subset shows as it would on the desktop.
    options.notdef_outline = True
    options.name_IDs = ["*"]
    options.layout_features = ["*"]
    # FontForge's own timestamps: nothing reads them, and the subsetter would warn of them.
    options.drop_tables += ["FFTM"]
    loaded = subset.load_font(font, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(loaded)
    tmp = args.out + ".tmp"
    subset.save_font(loaded, tmp, options)
    os.replace(tmp, args.out)
    print(f"font-subset: {len(chars)} characters from {font} into {args.out} ({os.path.getsize(args.out)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
