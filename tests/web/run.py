#!/usr/bin/python3
"""Plays the scripted tours of the web build in headless Chromium, as a phone's browser would.

    /usr/bin/python3 tests/web/run.py --site build-web/site --vesk build/app/vesk --out DIR [--only NAME,...]

One plain static server on 127.0.0.1 serves the site at / and the repository's tests/ at /tests/;
every tour opens a page of the site with ?script=/tests/..., and the page turns its title into the
script's closing line ("script: N checks passed, M failed") when the script ends. What only a
real browser does (its history back, a finger on the screen) is played on a page without a
script, and the page's `vesk` object tells what the game did.

Each view of the table ends its script with a screenshot, read from the page's file system once
the script has ended and compared with the desktop program's headless screenshot of the same
script at the same size in pixels: the share of pixels whose colour differs by more than
PIXEL_TOLERANCE in some channel must stay within SHARE_TOLERANCE. Both pictures, and a picture
of the difference, land in --out.

Then the offline app (install, play with the network gone, updates) and the scene packages.

Exit status 0 when everything passed, 1 when something failed.
"""
import argparse
import base64
import http.server
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

from PIL import Image, ImageChops
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# (name, width, height, device pixel ratio): the phone both ways up, a small phone, a laptop.
VIEWPORTS = {
    "390x844@3": (390, 844, 3),
    "844x390": (844, 390, 1),
    "360x800": (360, 800, 1),
    "1280x720": (1280, 720, 1),
}
PORTRAIT = ["390x844@3", "360x800"]
LANDSCAPE = ["844x390", "1280x720"]

# A tour is a list of steps played in one page, one after another, with the origin's storage
# cleared only before the first: (page, query, script, whether the script must pass).
TOURS = [
    ("story-ending", ["844x390"], [("index.html", "", "tests/scripts/story-endings-laoban.script", True)]),
    ("fairy-tale-game-over", ["1280x720"], [("index.html", "", "tests/scripts/haylow-revive-ad.script", True)]),
    ("revive-simulated-host", ["390x844@3"],
     [("index.html", "host=simulated", "tests/web/revive-simulated.script", True)]),
    ("privacy-panels", ["360x800", "1280x720"], [("index.html", "", "tests/scripts/privacy-panels.script", True)]),
    # The chest's forty taps, then a reload: the preference check must fail on a fresh origin,
    # so its pass after the reload is the reload's doing.
    ("chest-and-reload-keeps-preferences", ["844x390"],
     [("index.html", "", "tests/web/prefs-kept.script", False),
      ("index.html", "", "tests/scripts/haylow-chest.script", True),
      ("index.html", "", "tests/web/prefs-kept.script", True)]),
]

# (view, script, viewports): the screenshots compared with the desktop's. The story plays only
# in landscape.
VIEWS = [
    ("selection", "tests/web/views/selection.script", PORTRAIT + LANDSCAPE),
    ("privacy-list", "tests/web/views/privacy-list.script", PORTRAIT + LANDSCAPE),
    ("haylow-start", "tests/web/views/haylow-start.script", PORTRAIT + LANDSCAPE),
    ("story-start", "tests/web/views/story-start.script", LANDSCAPE),
]
# The file each view's script ends by writing, in the working folder of either program.
VIEW_SHOT = "view.png"
PIXEL_TOLERANCE = 48
SHARE_TOLERANCE = 0.02

TITLE = re.compile(r"^script: (\d+) checks? passed, (\d+) failed$")
SCRIPT_TIMEOUT = 180


class Site(http.server.SimpleHTTPRequestHandler):
    """The server's site folder at /, the repository's tests/ at /tests/; nothing else, no
    special headers. With the server's offline switch on, every request is dropped unanswered,
    as a phone without a network sees it."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".data": "application/octet-stream", ".script": "text/plain; charset=utf-8",
                      ".js": "text/javascript"}

    def handle_one_request(self):
        if self.server.offline:
            self.close_connection = True
            return
        super().handle_one_request()

    def do_GET(self):
        # A file the server holds back is answered once released, as on a slow link.
        if self.path.split("?", 1)[0].lstrip("/") in self.server.held:
            self.server.release.wait(60)
        super().do_GET()

    def translate_path(self, path):
        self.directory = self.server.root
        if path.startswith("/tests/"):
            self.directory = os.path.join(ROOT, "tests")
            path = path[len("/tests"):]
        return super().translate_path(path)

    def end_headers(self):
        # The browser's own HTTP cache would hide which build the server holds.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(site):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    server.root, server.offline = site, False
    server.held, server.release = set(), threading.Event()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def chromium(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless=new", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--window-size=1280,900", "--autoplay-policy=user-gesture-required"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Browser:
    def __init__(self, base):
        self.base = base
        self.profile = tempfile.mkdtemp(prefix="vesk-web-profile-")
        self.driver = chromium(self.profile)
        self.driver.set_page_load_timeout(60)
        self.console = []

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def cdp(self, method, params=None):
        return self.driver.execute_cdp_cmd(method, params or {})

    def viewport(self, name):
        width, height, ratio = VIEWPORTS[name]
        self.size = (width, height, ratio)
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": width < height or ratio > 1,
                  "screenOrientation": {"type": "portraitPrimary" if height > width else "landscapePrimary",
                                        "angle": 0 if height > width else 90}})
        self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def clear_origin(self):
        self.driver.get(self.base + "/tests/web/blank.html")
        self.cdp("Storage.clearDataForOrigin", {"origin": self.base, "storageTypes": "all"})

    def new_console(self):
        lines = []
        for entry in self.driver.get_log("browser"):
            text = entry.get("message", "")
            # Chromium quotes console strings as "URL LINE:COL \"text\"".
            m = re.match(r'^\S+ \d+:\d+ "(.*)"$', text, re.S)
            try:
                lines.append(json.loads(f'"{m.group(1)}"') if m else text)
            except ValueError:
                lines.append(m.group(1))
        self.console += lines
        return lines

    def play(self, page, query, script):
        """Plays the script in the page; returns (passed, failed), the title when the page
        refused the script ("script: error: ..."), or None when no result came."""
        self.console = []
        url = f"{self.base}/{page}?script=/{script}" + (f"&{query}" if query else "")
        self.driver.get(url)
        deadline = time.monotonic() + SCRIPT_TIMEOUT
        while time.monotonic() < deadline:
            self.new_console()
            title = self.driver.title or ""
            m = TITLE.match(title)
            if m:
                self.new_console()
                return int(m.group(1)), int(m.group(2))
            if title.startswith("script: error"):
                self.new_console()
                return title
            time.sleep(0.1)
        self.new_console()
        return None

    def drag_up(self):
        """A finger put down on the middle of the screen and dragged up by a fifth of it, then
        held there until release() lifts it."""
        width, height, _ = self.size
        x, y = width * 0.5, height * 0.6
        self.cdp("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
        for i in range(1, 11):
            time.sleep(0.03)
            self.cdp("Input.dispatchTouchEvent",
                     {"type": "touchMove", "touchPoints": [{"x": x, "y": y - height * 0.02 * i, "id": 1}]})

    def release(self):
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def screenshot(self, name):
        """The PNG the script's `screenshot NAME` wrote into the program's file system, which
        stays readable after the program has ended (its canvas is gone by then)."""
        data = self.driver.execute_script(
            "const d = Module.FS.readFile(arguments[0]); let s = '';"
            "for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));"
            "return btoa(s);", name)
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")


def in_page(browser, code, timeout=30):
    """Runs CODE (the body of an async function) in the page and returns what it returns."""
    browser.driver.set_script_timeout(timeout)
    return browser.driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        f"(async () => {{ {code} }})().then(done, (e) => done({{error: String(e)}}));")


SERVING = """
    const reg = await navigator.serviceWorker.ready;
    while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 100));
    const build = (await (await fetch('build.json')).json()).build;
    return {build, caches: await caches.keys(), waiting: !!reg.waiting, installing: !!reg.installing};
"""


def new_build(site, into, remove=None):
    """A copy of SITE that is another build (its style sheet changed), made by offline.py as the
    build makes one; REMOVE names a file the new worker lists but the server then lacks."""
    shutil.rmtree(into, ignore_errors=True)
    shutil.copytree(site, into)
    with open(os.path.join(into, "page.css"), "a", encoding="utf-8") as f:
        f.write(f"\n/* {os.path.basename(into)} */\n")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "web", "offline.py"), into], check=True,
                   capture_output=True)
    if remove:
        os.remove(os.path.join(into, remove))


def offline_tours(browser, server, site, work, report):
    """Installability, play of both games and the world sample with the network gone, an update taking over at the next launch, and
    an update that cannot be downloaded whole leaving the installed build in charge."""
    browser.viewport("844x390")
    browser.clear_origin()
    result = browser.play("index.html", "", "tests/web/views/selection.script")
    if not (isinstance(result, tuple) and result[0] and not result[1]):
        report("offline: first visit", False, f"the selection screen's script gave {result}")
        return
    first = in_page(browser, SERVING)
    wanted = "vesk-" + json.load(open(os.path.join(site, "build.json")))["build"]
    report("offline: first visit installs the worker", first.get("caches") == [wanted] and not first.get("error"),
           f"caches {first.get('caches')}, build {first.get('build')} {first.get('error', '')}")

    errors = browser.cdp("Page.getInstallabilityErrors").get("installabilityErrors", [])
    report("offline: installable", not errors, f"installability errors: {errors or 'none'}")
    manifest = browser.cdp("Page.getAppManifest")
    data = json.loads(manifest.get("data") or "{}")
    problems = [e.get("message") for e in manifest.get("errors", [])]
    if data.get("name") != "猫的故事 / Vesk" or not data.get("short_name"):
        problems.append(f"name {data.get('name')!r}, short name {data.get('short_name')!r}")
    if data.get("display") not in ("standalone", "fullscreen"):
        problems.append(f"display {data.get('display')!r}")
    if not (data.get("theme_color") and data.get("background_color")):
        problems.append("no theme or background colour")
    for size in (192, 512):
        entry = [i for i in data.get("icons", []) if i.get("sizes") == f"{size}x{size}"]
        if not entry:
            problems.append(f"no {size} px icon")
            continue
        with urllib.request.urlopen(f"{browser.base}/{entry[0]['src']}") as answer:
            icon = Image.open(io.BytesIO(answer.read()))
        if icon.size != (size, size) or len(set(icon.convert("RGB").getdata())) < 16:
            problems.append(f"{entry[0]['src']} is {icon.size[0]}x{icon.size[1]} with few colours")
    report("offline: manifest and icons", not problems, "; ".join(map(str, problems)) or "name, display, colours, icons 192 and 512 px")

    # The network gone: the server drops every request, and the page's network is switched off.
    plays = [("index.html", "tests/scripts/story-endings-laoban.script"),
             ("index.html", "tests/scripts/haylow-revive-ad.script"),
             ("world.html", "tests/scripts/world/world-maze.script")]
    in_page(browser, "".join(f"await fetch('/{s}');" for _, s in plays) + "return true;")
    server.offline = True
    browser.cdp("Network.enable")
    browser.cdp("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                     "uploadThroughput": -1})
    try:
        gone = in_page(browser, "try { await fetch('/tests/web/blank.html?' + Math.random()); return 'fetched'; }"
                                " catch (e) { return 'offline'; }")
        for page, script in plays:
            result = browser.play(page, "", script)
            report(f"offline: {os.path.basename(script)} with the network gone",
                   gone == "offline" and isinstance(result, tuple) and result[0] and not result[1],
                   f"network {gone}, script {result}")
    finally:
        server.offline = False
        browser.cdp("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                         "uploadThroughput": -1})

    # A new build beside the old: fetched in the background while the old one plays on, and in
    # charge from the next launch, with the old cache gone.
    old = first.get("build")
    new = os.path.join(work, "build-2")
    new_build(site, new)
    server.root = new
    newer = json.load(open(os.path.join(new, "build.json")))["build"]
    browser.driver.get(f"{browser.base}/index.html")
    during = in_page(browser, SERVING.replace("const build", "for (let i = 0; i < 150 && !reg.waiting; i++) "
                                              "await new Promise((r) => setTimeout(r, 100));\n    const build"), 60)
    report("offline: a new build waits while the old one plays", during.get("build") == old and during.get("waiting"),
           f"serving {during.get('build')} (old {old}), new one waiting: {during.get('waiting')}")
    after = next_launch(browser)
    report("offline: the new build takes over at the next launch",
           after.get("build") == newer and after.get("caches") == ["vesk-" + newer],
           f"serving {after.get('build')} (new {newer}), caches {after.get('caches')}")

    # An update that cannot be downloaded whole: the installed build stays, whole, and plays.
    broken = os.path.join(work, "build-3")
    new_build(new, broken, remove="icons/vesk-512.png")
    server.root = broken
    browser.driver.get(f"{browser.base}/index.html")
    settled = in_page(browser, "const reg = await navigator.serviceWorker.ready;"
                               "for (let i = 0; i < 50 && !(reg.installing || reg.waiting); i++) await new Promise((r) => setTimeout(r, 100));"
                               "for (let i = 0; i < 150 && reg.installing; i++) await new Promise((r) => setTimeout(r, 100));"
                               "return {waiting: !!reg.waiting, installing: !!reg.installing};", 60)
    after = next_launch(browser)
    result = browser.play("index.html", "", "tests/web/views/selection.script")
    report("offline: a half-downloaded update leaves the installed build",
           not settled.get("waiting") and after.get("build") == newer and after.get("caches") == ["vesk-" + newer]
           and isinstance(result, tuple) and result[0] and not result[1],
           f"after the failed update: serving {after.get('build')} (installed {newer}), caches {after.get('caches')}, "
           f"waiting {settled.get('waiting')}, selection script {result}")


def browser_input_tours(browser, report):
    """The browser's own back and a finger on the screen, played on pages without a script."""
    browser.viewport("1280x720")
    browser.clear_origin()
    browser.driver.get(f"{browser.base}/index.html")
    ready = in_page(browser, "await vesk.ready; await vesk.whenObject('Button-Cat'); return vesk.running;", 60)
    # 猫的故事 on the selection screen at 1280 x 720, tapped by a finger.
    for kind, points in (("touchStart", [{"x": 413, "y": 400, "id": 1}]), ("touchEnd", [])):
        browser.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
    story = in_page(browser, "await vesk.whenObject('Panel-Start'); return vesk.running;", 20)
    browser.driver.execute_script("history.back()")
    time.sleep(2)
    after_story = in_page(browser, "return vesk.running;")
    browser.driver.execute_script("history.back()")
    quit_ = in_page(browser, "for (let i = 0; i < 100 && vesk.running; i++) await new Promise((r) => setTimeout(r, 100));"
                             "return [vesk.running, location.pathname];", 20)
    report("back by history: the story's start panel goes back to the selection screen, which quits",
           ready is True and story is True and after_story is True and quit_ == [False, "/index.html"],
           f"running on the selection screen {ready}, on the story's panel {story}, after one back {after_story}; "
           f"after the second back running, page: {quit_}")

    browser.viewport("844x390")
    browser.clear_origin()
    browser.driver.get(f"{browser.base}/world.html")
    in_page(browser, "await vesk.ready; await vesk.whenObject('Player'); return true;", 60)
    browser.drag_up()
    stick = in_page(browser, "return await Promise.race([vesk.whenObject('Stick-Base').then(() => 'shown'),"
                             " new Promise((r) => setTimeout(() => r('not shown'), 15000))]);", 30)
    browser.release()
    report("world by touch: a finger on the maze puts the stick under it", stick == "shown", f"the stick: {stick}")


def scene_share_tour(browser, server, report):
    """The selection screen with only its own share of the assets and of the font: it shows,
    with a bar for the rest while that is held back, a tap on a game waits until the rest is in,
    then works, its texts drawn with the whole font, which the program took up once it came."""
    browser.viewport("1280x720")
    browser.clear_origin()
    server.held, server.release = {"app-font.data", "app-story.data", "app-tale.data"}, threading.Event()
    try:
        browser.driver.get(f"{browser.base}/index.html")
        shown = in_page(browser, "await vesk.ready; await vesk.whenObject('Button-Cat');"
                                 "for (let i = 0; i < 100 && !document.getElementById('vesk-scenes'); i++)"
                                 " await new Promise((r) => setTimeout(r, 100));"
                                 "return !!document.getElementById('vesk-scenes');", 60)
        tap = lambda: [browser.cdp("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
                       for kind, points in (("touchStart", [{"x": 413, "y": 400, "id": 1}]), ("touchEnd", []))]
        story_panel = ("return await Promise.race([vesk.whenObject('Panel-Start').then(() => 'opened'),"
                       " new Promise((r) => setTimeout(() => r('not opened'), arguments[0]))]);")
        tap()
        early = in_page(browser, story_panel.replace("arguments[0]", "1500"))
        whole_font = "return performance.getEntriesByName('vesk: whole font').length > 0;"
        early_font = browser.driver.execute_script(whole_font)
    finally:
        server.release.set()
        server.held = set()
    done = in_page(browser, "for (let i = 0; i < 100 && document.getElementById('vesk-scenes'); i++)"
                            " await new Promise((r) => setTimeout(r, 100));"
                            "return !document.getElementById('vesk-scenes');", 20)
    tap()
    # Generous: a loaded machine may take seconds to open the scene.
    late = in_page(browser, story_panel.replace("arguments[0]", "15000"), 30)
    late_font = browser.driver.execute_script(whole_font)
    report("scene packages: the selection screen needs only its own share",
           shown is True and early == "not opened" and done is True and late == "opened" and not early_font and late_font,
           f"selection screen shown with the bar up: {shown}; a tap on the story meanwhile: {early}; "
           f"the rest in: {done}; the tap then: {late}; the whole font taken up before the rest came: {early_font}, "
           f"by the time the story opened: {late_font}")


# The pictures the canvas cannot draw as the rasteriser does, one case each: they must come from
# the rasteriser (and, where its result is its own to repeat, be its very pixels).
SVG_FALLBACKS = [
    # A stroke painted with a radial gradient squeezed to an ellipse: the canvas would squeeze the
    # stroke's width too.
    ("tests/web/svg/stroke-elliptic-gradient.svg", True),
    # A gradient of one stop: the rasteriser's colours past it are whatever lies beyond it.
    ("tests/web/svg/one-stop-gradient.svg", False),
]


# An older browser's page: no OffscreenCanvas, and a canvas that gives no 2-D context.
NO_CANVAS_2D = """
    delete window.OffscreenCanvas;
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === '2d' ? null : getContext.call(this, type, ...rest);
    };
"""


def premultiplied(image):
    """The picture's colours as they show over anything: times their alpha, with the alpha."""
    import numpy
    rgba = numpy.asarray(image.convert("RGBA"), dtype=numpy.int32)
    out = rgba.copy()
    out[..., :3] = (rgba[..., :3] * rgba[..., 3:] + 127) // 255
    return out


def svg_tour(browser, report, out):
    """Every shipped picture drawn in the page both ways, by the browser's canvas and by the
    rasteriser alone, at its own size and stretched to another shape (wider, lower): the two must agree within
    the screenshots' tolerance (premultiplied, so a colour under no alpha does not count), and
    the canvas must have drawn it. Then the cases the canvas leaves to the rasteriser."""
    import numpy
    browser.viewport("1280x720")
    browser.clear_origin()
    browser.driver.get(f"{browser.base}/index.html")
    ready = in_page(browser, "await vesk.ready; FS.mkdirTree('/svg-check'); return true;", 60)
    if ready is not True:
        report("pictures both ways", False, f"the page did not start: {ready}")
        return
    read_png = ("const d = FS.readFile(arguments[0]); let s = '';"
                "for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));"
                "return btoa(s);")

    def draw(path, size, canvas):
        with open(os.path.join(ROOT, path), "rb") as f:
            data = base64.b64encode(f.read()).decode()
        way = browser.driver.execute_script(
            "FS.writeFile('/svg-check/in.svg', Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0)));"
            "return Module.ccall('vesk_svg_decode', 'number', ['string', 'number', 'number', 'number', 'string'],"
            " ['/svg-check/in.svg', arguments[1], arguments[2], arguments[3], '/svg-check/out.png']);",
            data, size[0], size[1], 1 if canvas else 0)
        if way < 0:
            return way, None
        png = base64.b64decode(browser.driver.execute_script(read_png, "/svg-check/out.png"))
        return way, Image.open(io.BytesIO(png))

    def share_off(a, b, diff_path):
        if a.size != b.size:
            return 1.0
        pa, pb = premultiplied(a), premultiplied(b)
        off = (numpy.abs(pa - pb) > PIXEL_TOLERANCE).any(axis=2)
        if off.any():
            Image.fromarray((off * 255).astype(numpy.uint8)).save(diff_path)
        return float(off.mean())

    shipped = sorted(os.path.relpath(os.path.join(d, f), ROOT)
                     for top in ("assets", os.path.join("samples", "world"))
                     for d, _, files in os.walk(os.path.join(ROOT, top)) for f in files if f.endswith(".svg"))
    problems, worst, compared = [], (0.0, ""), 0
    for path in shipped:
        way, own = draw(path, (0, 0), False)
        if way < 0:
            problems.append(f"{path}: not decoded")
            continue
        w, h = own.size
        for size in ((w, h), (w * 3 // 2, h * 3 // 4)):
            way, canvas = draw(path, size, True)
            _, raster = draw(path, size, False)
            if way != 1 or raster is None:
                problems.append(f"{path} at {size[0]}x{size[1]}: " + ("not decoded" if way < 0 else "the canvas did not draw it"))
                continue
            name = os.path.join(out, "svg-" + path.replace("/", "_") + f"-{size[0]}x{size[1]}")
            share = share_off(canvas, raster, name + "-diff.png")
            compared += 1
            worst = max(worst, (share, f"{path} at {size[0]}x{size[1]}"))
            if share > SHARE_TOLERANCE:
                canvas.save(name + "-canvas.png")
                raster.save(name + "-raster.png")
                problems.append(f"{path} at {size[0]}x{size[1]}: {share * 100:.2f} % of pixels differ")
    report("pictures both ways: every shipped SVG, by the canvas and by the rasteriser", not problems and compared > 0,
           "; ".join(problems) or f"{compared} drawings agree; the most apart, {worst[1]}: {worst[0] * 100:.2f} % of "
           f"pixels differ by more than {PIXEL_TOLERANCE} (at most {SHARE_TOLERANCE * 100:.0f} %)")

    for path, repeatable in SVG_FALLBACKS:
        way, canvas = draw(path, (0, 0), True)
        if way < 0:
            report(f"pictures both ways: {path}", False, "not decoded")
            continue
        _, raster = draw(path, (0, 0), False)
        same = not repeatable or numpy.array_equal(numpy.asarray(canvas.convert("RGBA")), numpy.asarray(raster.convert("RGBA")))
        report(f"pictures both ways: {os.path.basename(path)} is left to the rasteriser", way == 0 and same,
               f"drawn by {'the canvas' if way == 1 else 'the rasteriser'}" + ("" if same else ", with other pixels than its own"))

    # A browser without a 2-D canvas (WebGL only): the pictures come from the rasteriser, as they are.
    hidden = browser.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": NO_CANVAS_2D})["identifier"]
    try:
        browser.driver.get(f"{browser.base}/index.html")
        ready = in_page(browser, "await vesk.ready; FS.mkdirTree('/svg-check'); return true;", 60)
        path = shipped[0]
        way, drawn = draw(path, (0, 0), True) if ready is True else (-1, None)
        _, raster = draw(path, (0, 0), False) if ready is True else (-1, None)
        same = drawn is not None and numpy.array_equal(numpy.asarray(drawn.convert("RGBA")), numpy.asarray(raster.convert("RGBA")))
        report("pictures both ways: without a 2-D canvas the rasteriser draws", way == 0 and same,
               f"{path}: page started {ready}, drawn by " + {1: "the canvas", 0: "the rasteriser"}.get(way, "nothing")
               + ("" if same else ", with other pixels than the rasteriser's"))
    finally:
        browser.cdp("Page.removeScriptToEvaluateOnNewDocument", {"identifier": hidden})


def next_launch(browser):
    """Every page of the app closed, then the app opened again."""
    browser.driver.get("about:blank")
    time.sleep(1)
    browser.driver.get(f"{browser.base}/index.html")
    return in_page(browser, SERVING)


def desktop_screenshot(vesk, assets, script, size):
    """The desktop program's screenshot of the same script at SIZE device pixels."""
    work = tempfile.mkdtemp(prefix="vesk-web-desktop-")
    try:
        command = [vesk, "--headless", "--assets", assets, "--data", os.path.join(work, "data"),
                   "--screen", f"{size[0]}x{size[1]}", "--script", os.path.join(ROOT, script)]
        run = subprocess.run(command, capture_output=True, text=True, timeout=120, cwd=work)
        if run.returncode != 0:
            raise RuntimeError(f"the desktop program failed on {script}: {run.stderr.strip()}")
        return Image.open(os.path.join(work, VIEW_SHOT)).convert("RGB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def compare(web, desktop, diff_path):
    """The share of pixels that differ by more than PIXEL_TOLERANCE in some channel, or a
    reason why the two cannot be compared."""
    if web.size != desktop.size:
        return None, f"the page's picture is {web.size[0]}x{web.size[1]}, the desktop's {desktop.size[0]}x{desktop.size[1]}"
    diff = ImageChops.difference(web, desktop)
    channels = [c.point(lambda v: 255 if v > PIXEL_TOLERANCE else 0) for c in diff.split()]
    mask = ImageChops.lighter(ImageChops.lighter(channels[0], channels[1]), channels[2])
    mask.save(diff_path)
    differing = mask.histogram()[255]
    return differing / (web.size[0] * web.size[1]), None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--vesk", required=True, help="the desktop program, for the screenshots to compare with")
    parser.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    parser.add_argument("--world-assets", default=os.path.join(ROOT, "samples", "world"))
    parser.add_argument("--out", required=True, help="where the screenshots go")
    parser.add_argument("--only", default="", help="tour or view names, comma separated")
    args = parser.parse_args()
    args.vesk = os.path.abspath(args.vesk)
    only = set(filter(None, args.only.split(",")))
    os.makedirs(args.out, exist_ok=True)

    for page in ("index.html", "world.html"):
        if not os.path.isfile(os.path.join(args.site, page)):
            print(f"web: the site {args.site} has no {page}", file=sys.stderr)
            return 1

    server = serve(os.path.abspath(args.site))
    base = f"http://127.0.0.1:{server.server_address[1]}"
    browser = Browser(base)
    passed = failed = 0

    def report(name, ok, detail):
        nonlocal passed, failed
        if ok:
            passed += 1
            print(f"web: {name}: {detail}")
        else:
            failed += 1
            print(f"web: {name}: FAILED: {detail}", file=sys.stderr)
            for line in browser.console[-15:]:
                print(f"    console: {line}", file=sys.stderr)
        sys.stdout.flush()

    try:
        for name, viewports, steps in TOURS:
            if only and name not in only:
                continue
            for viewport in viewports:
                browser.viewport(viewport)
                browser.clear_origin()
                label = f"{name} @ {viewport}"
                for page, query, script, must_pass in steps:
                    result = browser.play(page, query, script)
                    if result is None:
                        report(label, False, f"{script} gave no result within {SCRIPT_TIMEOUT} s (title "
                               f"'{browser.driver.title}')")
                        break
                    if isinstance(result, str):
                        report(label, False, f"{script}: {result}")
                        break
                    good, bad = result
                    if must_pass and (bad or not good):
                        report(label, False, f"{script}: {good} checks passed, {bad} failed")
                        break
                    if not must_pass and not bad:
                        report(label, False, f"{script} passed where it must fail ({good} checks)")
                        break
                else:
                    report(label, True, f"{len(steps)} script(s) played as they must")

        for view, script, viewports in VIEWS:
            if only and view not in only:
                continue
            for viewport in viewports:
                label = f"view {view} @ {viewport}"
                browser.viewport(viewport)
                browser.clear_origin()
                result = browser.play("index.html", "", script)
                if not isinstance(result, tuple) or result[1] or not result[0]:
                    report(label, False, f"{script} did not reach its view ({result})")
                    continue
                web = browser.screenshot(VIEW_SHOT)
                base_name = os.path.join(args.out, f"{view}-{viewport}")
                web.save(base_name + "-web.png")
                width, height, ratio = VIEWPORTS[viewport]
                desktop = desktop_screenshot(args.vesk, args.assets, script, (width * ratio, height * ratio))
                desktop.save(base_name + "-desktop.png")
                share, why = compare(web, desktop, base_name + "-diff.png")
                if why:
                    report(label, False, why)
                else:
                    report(label, share <= SHARE_TOLERANCE,
                           f"{share * 100:.2f} % of pixels differ by more than {PIXEL_TOLERANCE} "
                           f"(at most {SHARE_TOLERANCE * 100:.0f} %)")
        if not only or "svg" in only:
            svg_tour(browser, report, args.out)
        if not only or "browser-input" in only:
            browser_input_tours(browser, report)
        if not only or "scenes" in only:
            scene_share_tour(browser, server, report)
        if not only or "offline" in only:
            work = tempfile.mkdtemp(prefix="vesk-web-builds-")
            try:
                offline_tours(browser, server, os.path.abspath(args.site), work, report)
            finally:
                shutil.rmtree(work, ignore_errors=True)
    finally:
        browser.close()
        server.shutdown()

    print(f"web: {passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
