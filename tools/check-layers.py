#!/usr/bin/env python3
"""Fails when a source file includes a layer above its own, and prints each such include: the
tree's layers (the engine, the framework, the game, the program), and inside the engine its
folders. The layers, lowest first, are written once, here, as docs/architecture.md draws them.

    tools/check-layers.py [ROOT]
"""
import os
import re
import sys

# Lowest first; folders on one line sit side by side and may include one another. A folder
# not listed belongs to its nearest listed parent, as a backend (engine/audio/null,
# engine/platform/web) sits beside the interface it implements.
TREE = """
engine
framework
game samples
app
"""
ENGINE = """
core
platform
sdl
assets
image
view
mesh
physics
navigation
render/3d
ui
anim
audio
render
player
"""

SOURCE = re.compile(r"\.(h|hpp|cpp|cc)$")
# Quoted or bracketed: a project header is known by its path from the root either way.
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)


def levels(text, prefix=""):
    table = {}
    for level, line in enumerate(l for l in text.splitlines() if l.strip()):
        for folder in line.split():
            table[prefix + folder] = level
    return table


def layer(path, table):
    """The listed folder a file belongs to, and its level; (None, None) when it is outside them."""
    folder = os.path.dirname(path)
    while folder:
        if folder in table:
            return folder, table[folder]
        folder = os.path.dirname(folder)
    return None, None


def main(root):
    tree = levels(TREE)
    engine = levels(ENGINE, "engine/")
    sources = []
    for top in tree:
        for base, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            sources += [os.path.relpath(os.path.join(base, f), root) for f in sorted(files) if SOURCE.search(f)]
    known = set(sources)

    faults = []
    unlisted = set()
    for path in sources:
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if target not in known and match.group(0).rstrip().endswith('"'):
                local = os.path.normpath(os.path.join(os.path.dirname(path), target))
                if local in known:
                    target = local
            if target not in known:
                continue  # a library's header or a generated one
            line = text.count("\n", 0, match.start()) + 1
            where = f"{path}:{line}: includes {target}"
            (_, mine), (_, theirs) = layer(path, tree), layer(target, tree)
            if theirs > mine:
                faults.append(f"{where}, a layer above its own")
                continue
            if not (path.startswith("engine/") and target.startswith("engine/")):
                continue
            (folder, mine), (target_folder, theirs) = layer(path, engine), layer(target, engine)
            for f, found in ((path, folder), (target, target_folder)):
                if found is None:
                    unlisted.add(os.path.dirname(f))
            if folder is not None and target_folder is not None and theirs > mine:
                faults.append(f"{where}: {target_folder}/ lies above {folder}/")

    for folder in sorted(unlisted):
        faults.append(f"{folder}/ has no place in the engine's layers (tools/check-layers.py)")

    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s)")
        return 1
    print(f"check-layers: {len(sources)} files, every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
