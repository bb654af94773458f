#!/usr/bin/python3
"""Makes the web build's font: the subset of the desktop's font (the one fontconfig finds for
Chinese, WenQuanYi Micro Hei) that holds every character the app can show, plus printable ASCII.

The characters come from the shipped texts (every text file under assets/ and samples/: scenes,
templates, dialogue, the story, the privacy lists) and from the program's own strings (the C++
sources of engine/, framework/, game/ and app/), so a label the code writes is covered too.

    font-subset.py OUT.ttf ROOT [--font FILE]    writes the subset, prints how many characters
    font-subset.py --characters ROOT             prints the characters, one line
"""
import argparse
import os
import subprocess
import sys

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
    args = parser.parse_args()
    chars = characters(args.root)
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
