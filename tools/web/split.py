#!/usr/bin/env python3
"""Splits the app's asset package by scene, so the first screen needs only its own share:

    split.py SITE

app.data (as the build packs it) becomes four packages: app.data again, with what the
selection screen needs and everything small that several scenes share (the scenes, pictures,
texts, UI and the first screen's share of the font), then app-font.data with the whole font,
which every other scene's texts need, then app-story.data with the story's sounds and
app-tale.data with the fairy tale's. The page downloads app.data before the game starts and the
others while the player looks at the selection screen, the font first (scenes.js, which split.py
copies into the site and loads from index.html); a play script gets them all before it starts,
as it begins clicking at once.

Sounds are what makes the package large (1.9 MB of WAV of 2.4 MB); the pictures are SVG and
the selection screen's engine lays out the other scenes ahead from their files, so those stay in
the first share. Run after the build has made app.data; a package already split is left as it is.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# (package, what of the package it takes, stage); what no later package takes stays in app.data.
# The page fetches the stages one after the other, the packages of one stage together.
LATER = [
    ("app-font", re.compile(r"^/fonts/vesk\.ttf$"), 0),
    ("app-story", re.compile(r"^/app/Resources/Music/(?!按钮\.wav$)"), 1),
    ("app-tale", re.compile(r"^/app/Resources/Haylow/Sounds/"), 1),
]
MARK = "<!-- scene packages -->"


def metadata(loader):
    with open(loader, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"loadPackage\((\{.*\})\);", text, re.S)
    if not m:
        sys.exit(f"split: {loader} holds no package list")
    return json.loads(m.group(1))


def pack(site, name, files, data):
    """Writes NAME.data and its loader, holding FILES (entries of the old package list) cut
    from DATA, under the same paths."""
    root = subprocess.run(["em-config", "EMSCRIPTEN_ROOT"], capture_output=True, text=True, check=True).stdout.strip()
    tree = tempfile.mkdtemp(prefix="vesk-split-")
    try:
        for entry in files:
            path = os.path.join(tree, entry["filename"].lstrip("/"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data[entry["start"]:entry["end"]])
        out = os.path.join(site, name + ".data")
        subprocess.run([sys.executable, os.path.join(root, "tools", "file_packager.py"), out, "--preload", tree + "@/",
                        "--js-output=" + out + ".js"], check=True, capture_output=True, cwd=tree)
    finally:
        shutil.rmtree(tree, ignore_errors=True)


def main():
    if len(sys.argv) != 2 or not os.path.isfile(os.path.join(sys.argv[1], "app.data.js")):
        sys.exit("usage: split.py SITE (a built site, with app.data and app.data.js)")
    site = sys.argv[1]
    meta = metadata(os.path.join(site, "app.data.js"))
    groups = {name: [] for name, _, _ in LATER}
    first = []
    for entry in meta["files"]:
        name = next((n for n, pattern, _ in LATER if pattern.search(entry["filename"])), None)
        (groups[name] if name else first).append(entry)
    if any(groups.values()):
        with open(os.path.join(site, "app.data"), "rb") as f:
            data = f.read()
        if len(data) != meta["remote_package_size"]:
            sys.exit("split: app.data is not the package its loader describes")
        for name, entries in groups.items():
            pack(site, name, entries, data)
        pack(site, "app", first, data)
    elif not all(os.path.isfile(os.path.join(site, n + ".data.js")) for n, _, _ in LATER):
        sys.exit("split: app.data holds no later share, and the later packages are not there")

    stages = sorted({stage for _, _, stage in LATER})
    later = [[{"data": n + ".data", "loader": n + ".data.js"} for n, _, s in LATER if s == stage] for stage in stages]
    with open(os.path.join(HERE, "offline", "scenes.js"), encoding="utf-8") as f:
        script = f.read().replace("__LATER__", json.dumps(later))
    with open(os.path.join(site, "scenes.js"), "w", encoding="utf-8") as f:
        f.write(script)
    page = os.path.join(site, "index.html")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    if MARK not in text:
        if "</head>" not in text:
            sys.exit(f"split: {page} has no </head>")
        text = text.replace("</head>", f'{MARK}\n<script src="scenes.js"></script>\n</head>', 1)
        with open(page, "w", encoding="utf-8") as f:
            f.write(text)
    sizes = {n: os.path.getsize(os.path.join(site, n + ".data")) for n in ["app"] + [n for n, _, _ in LATER]}
    print("split: " + ", ".join(f"{n}.data {s} bytes" for n, s in sizes.items()), file=sys.stderr)


if __name__ == "__main__":
    main()
