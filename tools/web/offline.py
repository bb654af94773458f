#!/usr/bin/env python3
"""Makes a built site an installable app that plays offline:  offline.py SITE

- icons/vesk-192.png and icons/vesk-512.png, drawn from the app's own SVG icon by rsvg-convert;
- manifest.webmanifest, linked from index.html and world.html;
- offline.js (registers the worker, asks for persistent storage), loaded by both pages;
- build.json, naming the build by a hash of every file's path and content;
- sw.js, the worker, with that name and the files it keeps, each with its SHA-256.

Run last, on the finished site: the hash covers everything the other steps wrote, so any change
of the program, a page or an asset is a new build, and nothing else is.
"""
import hashlib
import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ICON = os.path.join(ROOT, "packaging", "org.vesk.Vesk.svg")
ICON_SIZES = (192, 512)
PAGES = ("index.html", "world.html")
# The tile of the icon and the page's own dark background.
THEME = "#17162b"
MARK = "<!-- offline app -->"
# The build that plays test scripts: no player needs it, so the worker keeps it only once it
# has been fetched, rather than downloading it into every install.
ON_DEMAND = re.compile(r"-scripted\.")


def icons(site):
    folder = os.path.join(site, "icons")
    os.makedirs(folder, exist_ok=True)
    made = []
    for size in ICON_SIZES:
        out = os.path.join(folder, f"vesk-{size}.png")
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", out, ICON], check=True)
        made.append({"src": f"icons/vesk-{size}.png", "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"})
    return made


def manifest(site, icon_entries):
    data = {
        "name": "猫的故事 / Vesk",
        "short_name": "猫的故事",
        "description": "猫的故事与童话：两个小游戏和一个迷宫世界。",
        "lang": "zh-Hans",
        "id": "./",
        "start_url": "./index.html",
        "scope": "./",
        "display": "fullscreen",
        "display_override": ["fullscreen", "standalone"],
        # The selection screen and the fairy tale play either way up and the story asks for
        # landscape itself, so the app holds the phone to neither.
        "orientation": "any",
        "theme_color": THEME,
        "background_color": THEME,
        "icons": icon_entries,
    }
    with open(os.path.join(site, "manifest.webmanifest"), "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=2)
        f.write("\n")


def link_pages(site):
    head = (f'{MARK}\n<link rel="manifest" href="manifest.webmanifest">\n'
            '<link rel="apple-touch-icon" href="icons/vesk-192.png">\n'
            '<script src="offline.js" defer></script>\n')
    for page in PAGES:
        path = os.path.join(site, page)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if MARK in text:
            continue
        if "</head>" not in text:
            sys.exit(f"offline: {path} has no </head> to put the manifest link before")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace("</head>", head + "</head>", 1))


def site_files(site):
    files = []
    for base, dirs, names in os.walk(site):
        dirs.sort()
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(base, name), site).replace(os.sep, "/")
            if rel not in ("sw.js", "build.json") and not ON_DEMAND.search(rel):
                files.append(rel)
    return files


def file_hashes(site, files):
    hashes = {}
    for rel in files:
        with open(os.path.join(site, rel), "rb") as f:
            hashes[rel] = hashlib.sha256(f.read()).hexdigest()
    return hashes


def build_hash(hashes):
    digest = hashlib.sha256()
    for rel, value in hashes.items():
        digest.update(rel.encode() + b"\0" + value.encode())
    return digest.hexdigest()[:16]


def main():
    if len(sys.argv) != 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        sys.exit("usage: offline.py SITE (a built site, with its index.html)")
    site = sys.argv[1]
    manifest(site, icons(site))
    with open(os.path.join(HERE, "offline", "offline.js"), encoding="utf-8") as f:
        script = f.read()
    with open(os.path.join(site, "offline.js"), "w", encoding="utf-8") as f:
        f.write(script)
    link_pages(site)
    hashes = file_hashes(site, site_files(site))
    build = build_hash(hashes)
    with open(os.path.join(site, "build.json"), "w", encoding="utf-8") as f:
        json.dump({"build": build}, f)
    kept = {"./": hashes["index.html"], **hashes, "build.json": file_hashes(site, ["build.json"])["build.json"]}
    with open(os.path.join(HERE, "offline", "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    listed = json.dumps(kept, ensure_ascii=False, indent=1)
    worker = worker.replace("'__BUILD__'", json.dumps(build)).replace("__FILES__", listed)
    if re.search(r"__(BUILD|FILES)__", worker):
        sys.exit("offline: the worker's template kept a placeholder")
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    print(f"offline: build {build}, {len(kept)} addresses kept by the worker", file=sys.stderr)


if __name__ == "__main__":
    main()
