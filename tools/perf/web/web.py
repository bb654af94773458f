#!/usr/bin/python3
"""The web build's figures beside a floor page and love.js, in one headless Chromium, from one
local server, in one run:

    /usr/bin/python3 tools/perf/web/web.py --site build-web/site [--before SITE] [--rounds N] [--work DIR]

- floor: floor.c, a bare SDL2 page (one text, one rectangle) built with the same SDL2, SDL2_ttf
  and FreeType that tools/web/build.sh caches, its font cut to the characters it draws;
- love.js 11.4.1 from npm (installed at run time into the cache folder, never into the clone),
  playing the peers' LÖVE scene in its no-threads build;
- Vesk: the site.

For each: the bytes sent (gzip, as a static host compresses) until the first content, the
time from navigation to the first content, the frames a click takes to change a fifth of the
screen, the page's memory (WebAssembly memory + JS heap), and the CPU while the screen stands
still (the page's main thread, and the whole browser). Vesk's first content is its selection
screen. Vesk also: the memory after both story lines (played by a script, so in the scripted
build the page plays scripts with), and the gzip size of what a player downloads. A warm-up
round is thrown away; the medians of the counted rounds are printed as a table with the ratios
to the floor and to love.js. `--before` measures another build of the site in the same rounds, in
a column of its own, so a change is compared with the build before it under the same conditions.
"""
import argparse
import gzip
import http.server
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
PEERS = os.path.join(os.path.dirname(ROOT), "shared", "peers")
CACHE = os.environ.get("VESK_WEB_CACHE", os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")), "vesk-web"))
VIEW = (1280, 720)
TITLE = re.compile(r"^script: (\d+) checks? passed, (\d+) failed$")
# 猫的故事, 开始游戏, 老板, 继续 at 1280 × 720, as the window's click figures press them.
VESK_CLICKS = [(413, 400), (640, 440), (920, 613), (640, 613)]
FLOOR_CLICKS = [(140, 150)]


def run(command, **kw):
    # Debian's emscripten finds its JS helpers (acorn) among Debian's node modules.
    env = {**os.environ, "NODE_PATH": os.environ.get("NODE_PATH", "/usr/share/nodejs")}
    done = subprocess.run(command, env=env, capture_output=True, text=True, **kw)
    if done.returncode:
        sys.exit(f"web perf: {' '.join(command[:2])} failed:\n{done.stderr.strip()}")
    return done


# ---------------------------------------------------------------- the pages


def build_floor(out):
    deps = sorted(d for d in os.listdir(CACHE) if d.startswith("deps-")) if os.path.isdir(CACHE) else []
    if not deps:
        sys.exit(f"web perf: no web dependencies in {CACHE}: run tools/web/build.sh first")
    prefix = os.path.join(CACHE, deps[-1])
    os.makedirs(out, exist_ok=True)
    font = os.path.join(out, "font.ttf")
    run(["/usr/bin/python3", "-m", "fontTools.subset", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
         "--font-number=0", "--text=Hello 你好", "--output-file=" + font])
    run(["emcc", "-O2", os.path.join(HERE, "floor.c"), "-I" + os.path.join(prefix, "include"),
         "-I" + os.path.join(prefix, "include", "SDL2"), "-L" + os.path.join(prefix, "lib"),
         "-lSDL2_ttf", "-lfreetype", "-lSDL2", "-sALLOW_MEMORY_GROWTH=1", "-sENVIRONMENT=web",
         "--embed-file", font + "@/font.ttf", "-o", os.path.join(out, "floor.js")])
    shutil.copy(os.path.join(HERE, "floor.html"), os.path.join(out, "index.html"))
    os.remove(font)


def build_love(out):
    tool = os.path.join(CACHE, "perf", "lovejs")
    main = os.path.join(tool, "node_modules", "love.js", "index.js")
    if not os.path.isfile(main):
        os.makedirs(tool, exist_ok=True)
        run(["npm", "install", "--prefix", tool, "--no-audit", "--no-fund", "--ignore-scripts", "love.js@11.4.1"])
    shutil.rmtree(out, ignore_errors=True)
    run(["node", main, "-c", "-t", "lovegame", os.path.join(PEERS, "lovegame"), out])


def both_story_lines(out):
    """One script that plays 多尔万's line and then 老板's, for the memory after both."""
    lines = []
    for n, name in enumerate(["story-endings-dorvan.script", "story-endings-laoban.script"]):
        with open(os.path.join(ROOT, "tests", "scripts", name), encoding="utf-8") as f:
            for line in f.read().splitlines():
                if n and re.match(r"^\s*(host|seed|start|screen|orientation|platform|safe-area)\b", line):
                    continue
                lines.append(line)
        if not n:
            # From 多尔万's last ending back to the selection screen, as a player leaves the story.
            lines += ["click SceneEndNode-BackgroundBlack/Button-BacktoStart", "back",
                      "wait-until expect-visible Button-Cat yes 5"]
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------- serving


class Counter:
    """The bytes the server has sent, and when each answer was done (the clock's seconds)."""

    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.bytes = 0
            self.answers = []

    def until(self, moment):
        with self.lock:
            return sum(size for done, size in self.answers if done <= moment)


class Handler(http.server.SimpleHTTPRequestHandler):
    """Plain static files, gzip-compressed when the browser takes it, as a static host does; the
    bytes of every answer are counted."""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".script": "text/plain; charset=utf-8"}
    counter = None
    compressed = {}

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return
        body = Handler.compressed.get(path)
        if body is None:
            with open(path, "rb") as f:
                body = Handler.compressed[path] = gzip.compress(f.read(), 6)
        gz = "gzip" in self.headers.get("Accept-Encoding", "")
        if not gz:
            with open(path, "rb") as f:
                body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(len(body)))
        if gz:
            self.send_header("Content-Encoding", "gzip")
        # As a host serves a build's files; every measurement starts from a fresh profile, so
        # this only lets the page's own later fetches (the offline worker's) be cache hits.
        self.send_header("Cache-Control", "max-age=3600")
        self.end_headers()
        self.wfile.write(body)
        with Handler.counter.lock:
            Handler.counter.bytes += len(body)
            Handler.counter.answers.append((time.time(), len(body)))

    def log_message(self, *args):
        pass


def serve(folder, counter):
    Handler.counter = counter

    class Bound(Handler):
        def __init__(self, *a, **kw):
            super().__init__(*a, directory=folder, **kw)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Bound)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def gzip_size(folder):
    """What a player's browser downloads of FOLDER, gzipped: everything but the build that plays
    test scripts."""
    total = 0
    for base, _, files in os.walk(folder):
        for name in files:
            if "-scripted." in name or base != folder and os.path.basename(base) == "perf":
                continue
            with open(os.path.join(base, name), "rb") as f:
                total += len(gzip.compress(f.read(), 6))
    return total


# ---------------------------------------------------------------- the browser


def process_tree_cpu(root_pid):
    """CPU seconds of a process and everything below it."""
    children = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append((int(pid), (int(fields[11]) + int(fields[12]))))
        except (OSError, IndexError):
            pass
    total, todo = 0, [root_pid]
    while todo:
        for pid, ticks in children.get(todo.pop(), []):
            total += ticks
            todo.append(pid)
    return total / os.sysconf("SC_CLK_TCK")


class Browser:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="vesk-perf-profile-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ["--headless=new", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + self.profile, f"--window-size={VIEW[0]},{VIEW[1]}"]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        self.service = Service("/usr/bin/chromedriver")
        self.driver = webdriver.Chrome(service=self.service, options=options)
        self.cdp("Emulation.setDeviceMetricsOverride", {"width": VIEW[0], "height": VIEW[1], "deviceScaleFactor": 1, "mobile": False})
        self.cdp("Network.enable")
        self.cdp("Performance.enable")
        with open(os.path.join(HERE, "probe.js"), encoding="utf-8") as f:
            self.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": f.read()})

    def cdp(self, method, params=None):
        return self.driver.execute_cdp_cmd(method, params or {})

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, code):
        return self.driver.execute_script("return " + code)

    def wait(self, code, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.js(code)
            if value:
                return value
            time.sleep(0.05)
        return None

    def task_seconds(self):
        return {m["name"]: m["value"] for m in self.cdp("Performance.getMetrics")["metrics"]}["TaskDuration"]

    def click(self, x, y):
        """A press and release at (x, y); the frames from the release until a fifth of the screen
        shows something else, or None within 5 s."""
        self.js("__probe.arm()")
        self.cdp("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        time.sleep(0.1)
        # Held for a few frames, as a finger or a mouse button is.
        for kind in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
            time.sleep(0.08)
        changed = self.wait("__probe.changedFrame !== null && __probe.release !== null && __probe.changedFrame", 5)
        if not changed:
            return None
        return changed - self.js("__probe.release")

    def memory(self):
        heap = self.cdp("Runtime.getHeapUsage")["usedSize"]
        return self.js("__probe.wasmBytes()") + heap, heap


def measure(name, url, counter, clicks, story_url=None):
    result = {"name": name}
    browser = Browser()
    try:
        browser_pid = browser.service.process.pid
        counter.reset()
        browser.driver.get(url)
        first = browser.wait("__probe.firstContent", 60)
        # What had arrived by the frame of the first content, on the page's clock (the same
        # machine's), not by the moment this loop saw it: the rest may follow in those
        # milliseconds on a local server.
        moment = browser.js("(performance.timeOrigin + __probe.firstContent) / 1000") if first else 0
        result["bytes_to_content"] = counter.until(moment)
        result["first_content_ms"] = round(first, 1) if first else None
        if not first:
            return result
        time.sleep(2)
        result["memory"], result["js_heap"] = browser.memory()
        # Whatever the page fetches after its first screen (the offline worker filling its
        # cache) is over before the idle span starts.
        quiet, last, deadline = time.monotonic(), counter.bytes, time.monotonic() + 30
        while time.monotonic() - quiet < 3 and time.monotonic() < deadline:
            time.sleep(0.25)
            if counter.bytes != last:
                quiet, last = time.monotonic(), counter.bytes
        result["bytes_after_start"] = counter.bytes - result["bytes_to_content"]
        # Idle: nothing pressed, nothing moving; the probe stops reading the canvas back.
        browser.js("__probe.watching = false")
        time.sleep(1)
        t0, task0, cpu0 = time.monotonic(), browser.task_seconds(), process_tree_cpu(browser_pid)
        time.sleep(10)
        span = time.monotonic() - t0
        result["idle_main_thread"] = (browser.task_seconds() - task0) / span
        result["idle_browser"] = (process_tree_cpu(browser_pid) - cpu0) / span
        browser.js("__probe.watching = true")
        frames = []
        for x, y in clicks:
            time.sleep(1.5)
            frames.append(browser.click(x, y))
        result["click_frames"] = frames
    finally:
        browser.close()
    if story_url:
        browser = Browser()
        try:
            browser.driver.get(story_url)
            done = browser.wait("document.title.startsWith('script:') && document.title", 400)
            if done and done.endswith(" 0 failed"):
                time.sleep(2)
                result["memory_after_story"], result["js_heap_after_story"] = browser.memory()
            else:
                result["memory_after_story"] = None
                result["story_title"] = done
        finally:
            browser.close()
    return result


# ---------------------------------------------------------------- the table


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def table(rounds, before=False):
    names = ["floor", "love.js", "vesk"] + (["before"] if before else [])
    med = {n: {} for n in names}
    keys = ["bytes_to_content", "first_content_ms", "click", "memory", "idle_main_thread", "idle_browser"]
    for n in names:
        rows = [r for r in rounds if r["name"] == n]
        for k in keys:
            if k == "click":
                per = [median(r.get("click_frames") or []) for r in rows]
                med[n][k] = median(per)
            else:
                med[n][k] = median([r.get(k) for r in rows])
        for k in ("memory_after_story", "js_heap_after_story"):
            med[n][k] = median([r.get(k) for r in rows])
    label = {"bytes_to_content": "bytes until first content (gzip; Vesk's is the selection screen)", "first_content_ms": "navigation → first content (ms)",
             "click": "click → new screen (frames, median)", "memory": "page memory at first screen (wasm + JS heap)",
             "idle_main_thread": "idle CPU, page main thread", "idle_browser": "idle CPU, whole browser"}

    def fmt(k, v):
        if v is None:
            return "—"
        if k in ("bytes_to_content", "memory", "bytes_to_selection", "memory_after_story", "js_heap_after_story"):
            return f"{v / 1e6:.2f} MB"
        if k.startswith("idle"):
            return f"{v * 100:.1f} %"
        return f"{v:g}"

    def ratio(a, b):
        return f"{a / b:.2f}" if a is not None and b else "—"
    was = (lambda k: f" {fmt(k, med['before'][k])} |") if before else (lambda k: "")
    out = ["| figure | floor | love.js |" + (" Vesk (before) |" if before else "") + " Vesk | Vesk / floor | Vesk / love.js |",
           "|---|---|---|" + ("---|" if before else "") + "---|---|---|"]
    for k in keys:
        out.append(f"| {label[k]} | {fmt(k, med['floor'][k])} | {fmt(k, med['love.js'][k])} |{was(k)} {fmt(k, med['vesk'][k])} | "
                   f"{ratio(med['vesk'][k], med['floor'][k])} | {ratio(med['vesk'][k], med['love.js'][k])} |")
    v = med["vesk"]
    out.append(f"| page memory after both story lines (the scripted build) | | |{' |' if before else ''} {fmt('memory_after_story', v['memory_after_story'])} "
               f"(JS heap {fmt('js_heap_after_story', v['js_heap_after_story'])}) | "
               f"{ratio(v['memory_after_story'], med['floor']['memory'])} | {ratio(v['memory_after_story'], med['love.js']['memory'])} |")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--work", default=None)
    parser.add_argument("--before", default=None, metavar="SITE",
                        help="another build of the site, measured in the same rounds (its first screen's figures)")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        sys.exit(f"web perf: no site at {args.site}: run tools/web/build.sh first")
    work = args.work or tempfile.mkdtemp(prefix="vesk-web-perf-")
    pages = os.path.join(work, "pages")
    shutil.rmtree(pages, ignore_errors=True)
    os.makedirs(pages)
    build_floor(os.path.join(pages, "floor"))
    build_love(os.path.join(pages, "love"))
    # A copy, so a rebuild during the run cannot mix two builds.
    shutil.copytree(args.site, os.path.join(pages, "vesk"))
    os.makedirs(os.path.join(pages, "vesk", "perf"))
    both_story_lines(os.path.join(pages, "vesk", "perf", "story.script"))
    if args.before:
        if not os.path.isfile(os.path.join(args.before, "index.html")):
            sys.exit(f"web perf: no site at {args.before}")
        shutil.copytree(args.before, os.path.join(pages, "before"))

    counter = Counter()
    server = serve(pages, counter)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    results = os.path.join(work, "results.jsonl")
    rounds = []
    try:
        for n in range(args.rounds + 1):
            pages_ = [("floor", "floor/index.html", FLOOR_CLICKS), ("love.js", "love/index.html", []),
                      ("vesk", "vesk/index.html", VESK_CLICKS)]
            if args.before:
                pages_.append(("before", "before/index.html", VESK_CLICKS))
            for name, path, clicks in pages_:
                extra = {}
                if name == "vesk" and n == args.rounds:
                    extra = {"story_url": f"{base}/vesk/index.html?script=perf/story.script"}
                r = measure(name, f"{base}/{path}", counter, clicks, **extra)
                r["round"] = n
                print(json.dumps(r, ensure_ascii=False), flush=True)
                with open(results, "a") as f:
                    f.write(json.dumps(r, ensure_ascii=False) + "\n")
                if n:
                    rounds.append(r)
    finally:
        server.shutdown()
    print()
    print(f"whole site, gzip: {gzip_size(os.path.join(pages, 'vesk')) / 1e6:.2f} MB; love.js's engine "
          f"(love.js + love.wasm), gzip: {(gzip_size(os.path.join(pages, 'love')) ) / 1e6:.2f} MB with its game")
    print(table(rounds, before=bool(args.before)))
    print(f"(results: {results})")


if __name__ == "__main__":
    main()
