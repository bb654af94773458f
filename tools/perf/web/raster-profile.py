#!/usr/bin/python3
"""Where the first screen's pictures cost the page: Chromium's CPU profile from navigation to the
first content (the same probe as web.py), at 1280 x 720 and on a phone (390 x 844 at 3x), with
the time spent under the image decoder and under the painter that draws the SVG documents.

    /usr/bin/python3 tools/perf/web/raster-profile.py --site SITE [--before SITE] [--rounds N]

The wasm must carry its function names, or the profile has none to find: build the site as
tools/web/build.sh does with -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs added to its cmake line,
into a folder of its own. With --before, the two sites take turns, round after round, so both
are measured under the same load. Prints, per site and size, the medians in milliseconds of the
samples taken before the first content: the decoder (`ImageDecoder::Decode`), the painter (the
rasteriser's `IMG_LoadSizedSVG_RW` or the canvas's `vesk_canvas_draw_svg`), and the first content.
"""
import argparse
import functools
import http.server
import os
import shutil
import statistics
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
VIEWS = {"1280x720": (1280, 720, 1), "390x844@3": (390, 844, 3)}
DECODER = "ImageDecoder::Decode"
PAINTERS = ("IMG_LoadSizedSVG_RW", "vesk_canvas_draw_svg")


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"}

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def profile(base, view, probe):
    """(first content in ms, decoder ms, painter ms) from one fresh browser."""
    folder = tempfile.mkdtemp(prefix="vesk-raster-profile-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless=new", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + folder, "--window-size=1280,900"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        width, height, ratio = view
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": ratio > 1})
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": probe})
        driver.execute_cdp_cmd("Profiler.enable", {})
        driver.execute_cdp_cmd("Profiler.setSamplingInterval", {"interval": 100})
        driver.execute_cdp_cmd("Profiler.start", {})
        driver.get(base + "/index.html")
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not driver.execute_script("return window.__probe && __probe.firstContent"):
            time.sleep(0.02)
        first = driver.execute_script("return __probe.firstContent")
        result = driver.execute_cdp_cmd("Profiler.stop", {})["profile"]
        now = driver.execute_script("return performance.now()")
    finally:
        driver.quit()
        shutil.rmtree(folder, ignore_errors=True)
    if not first:
        return None
    # The samples on the page's clock: the profile ends about when performance.now() was read.
    shift = now - result["endTime"] / 1000
    nodes = {n["id"]: n for n in result["nodes"]}
    parent = {c: n["id"] for n in result["nodes"] for c in n.get("children", [])}
    decoder = painter = 0
    at = result["startTime"]
    deltas = result["timeDeltas"]
    for i, sample in enumerate(result["samples"]):
        at += deltas[i]
        if at / 1000 + shift > first:
            break
        took = deltas[i + 1] if i + 1 < len(deltas) else 0
        names, node = [], sample
        while node is not None:
            names.append(nodes[node]["callFrame"]["functionName"])
            node = parent.get(node)
        if any(DECODER in n for n in names):
            decoder += took
        if any(p in n for n in names for p in PAINTERS):
            painter += took
    return first, decoder / 1000, painter / 1000


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--before", default=None)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    with open(os.path.join(HERE, "probe.js"), encoding="utf-8") as f:
        probe = f.read()
    sites = [("before", args.before)] if args.before else []
    sites.append(("site", args.site))
    servers = {name: serve(os.path.abspath(folder)) for name, folder in sites}
    results = {(name, view): [] for name, _ in sites for view in VIEWS}
    for _ in range(args.rounds):
        for view, size in VIEWS.items():
            for name, _ in sites:
                got = profile(f"http://127.0.0.1:{servers[name].server_address[1]}", size, probe)
                if got:
                    results[(name, view)].append(got)
    print("| site | view | first content (ms) | image decoder before it (ms) | SVG painter before it (ms) |")
    print("|---|---|---|---|---|")
    for (name, view), rows in results.items():
        if not rows:
            print(f"| {name} | {view} | no first content | | |")
            continue
        med = [statistics.median(r[k] for r in rows) for k in range(3)]
        print(f"| {name} | {view} | {med[0]:.0f} | {med[1]:.1f} | {med[2]:.1f} |")
    for server in servers.values():
        server.shutdown()


if __name__ == "__main__":
    main()
