#!/usr/bin/python3
"""Checks what the web page itself does around the game, in headless Chromium on a phone-sized
viewport with touch: what it says when a download fails or the browser cannot run the game, a
script address that names nothing, a healthy start that logs no error and keeps its title, the
card that asks an upright phone to turn for the story, the data folder when the browser refuses
its storage or has no room left, the simulated host's exit dialog, the safe-area insets the game
gets, and sound that waits for the first touch and stops while the page is hidden.

    /usr/bin/python3 tests/web/page_test.py --site build-web/site [--only NAME,...]

One static server on 127.0.0.1 serves the site at / and the repository's tests/ at /tests/; it
can be told to fail a file's first request or to change a page. Exit status 0 when every case
passed.
"""
import argparse
import http.server
import os
import re
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CLOSING = re.compile(r"^script: (\d+) checks? passed, (\d+) failed$")


class Server:
    """The site and tests/, with files to answer 404 for once, pages to change on their way out
    (name -> (old, new)), and a record of what was asked."""

    def __init__(self, site):
        self.fail_once = set()
        self.rewrite = {}
        self.asked = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def translate_path(self, path):
                path = path.split("?", 1)[0]
                if path.startswith("/tests/"):
                    return os.path.join(ROOT, "tests", path[len("/tests/"):])
                return os.path.join(site, path.lstrip("/"))

            def do_GET(self):
                name = self.path.split("?", 1)[0].lstrip("/")
                server.asked.append(name)
                if name in server.fail_once:
                    server.fail_once.discard(name)
                    self.send_error(404)
                    return
                if name in server.rewrite:
                    old, new = server.rewrite[name]
                    with open(self.translate_path(self.path), "rb") as f:
                        body = f.read().replace(old.encode(), new.encode())
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                super().do_GET()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.base = "http://127.0.0.1:%d/" % self.httpd.server_address[1]


def open_browser(before_page=None):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--headless=new", "--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                # As on a phone: no sound before the player's first touch.
                "--autoplay-policy=document-user-activation-required",
                "--user-data-dir=" + tempfile.mkdtemp(prefix="vesk-page-")]:
        options.add_argument(arg)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    if before_page:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": before_page})
    return driver


def wait_for(what, condition, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("waited %d s for %s" % (seconds, what))


def text(driver, element_id):
    return driver.execute_script(
        "const e = document.getElementById(arguments[0]); return e && !e.hidden ? e.textContent : ''", element_id)


def running(driver):
    return driver.execute_script("return !!(window.vesk && window.vesk.running)")


def script_title(driver):
    return wait_for("the script's closing line", lambda: driver.title.startswith("script:") and driver.title)


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


# ---------------------------------------------------------------- the cases

def a_failed_download_says_so_and_its_retry_fetches_only_what_failed(server, driver):
    server.fail_once.add("app.data")
    driver.get(server.base + "index.html")
    wait_for("the download's failure", lambda: "没能下载下来" in text(driver, "vesk-status"))
    expect(text(driver, "vesk-detail") == "app.data 下载失败（HTTP 404）",
           "the detail names the file and the server's answer: " + text(driver, "vesk-detail"))
    expect(text(driver, "vesk-retry") == "再试一次", "the retry button: " + text(driver, "vesk-retry"))
    expect(not running(driver), "the game must not start without its assets")
    wasm_fetches = server.asked.count("vesk.wasm")
    # Every status the retry shows, to read the byte count from.
    driver.execute_script(
        "window.statuses = []; new MutationObserver(() => statuses.push(document.getElementById('vesk-status')"
        ".textContent)).observe(document.getElementById('vesk-status'), {childList: true, characterData: true,"
        " subtree: true});")
    driver.find_element("id", "vesk-retry").click()
    wait_for("the game to run after the retry", lambda: running(driver))
    expect(server.asked.count("vesk.wasm") == wasm_fetches, "the retry fetched vesk.wasm again")
    statuses = driver.execute_script("return statuses")
    counts = [s for s in statuses if re.fullmatch(r"正在载入 \d+\.\d / \d+\.\d MB", s)]
    expect(counts and counts[-1].split(" / ")[0] == "正在载入 " + counts[-1].split(" / ")[1][:-3],
           "the bytes counted up to the whole: %r" % statuses)
    wait_for("the cover to go", lambda: driver.execute_script("return document.getElementById('vesk-cover').hidden"))


def a_missing_program_file_says_so(server, driver):
    server.fail_once.add("vesk.js")
    driver.get(server.base + "index.html")
    wait_for("the failure", lambda: "vesk.js" in text(driver, "vesk-detail"))
    expect(text(driver, "vesk-retry"), "a retry is offered")


def a_program_that_cannot_set_up_says_why_and_offers_a_retry(server, driver):
    server.rewrite["index.html"] = ('"--assets", "/app"', '"--assets", "/nothing"')
    driver.get(server.base + "index.html")
    wait_for("the message", lambda: text(driver, "vesk-status") == "游戏没能启动。")
    expect("/nothing does not exist" in text(driver, "vesk-detail"), "the program's reason: " + text(driver, "vesk-detail"))
    expect(text(driver, "vesk-retry"), "a retry is offered")
    errors = [e["message"] for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    expect(any("/nothing does not exist" in m for m in errors), "the reason is the console's error: %r" % errors)


def a_healthy_start_logs_its_lines_without_errors(server, driver):
    driver.get(server.base + "index.html")
    wait_for("the game to run", lambda: running(driver))
    log = driver.get_log("browser")
    expect(any("awake()..." in e["message"] and e["level"] == "INFO" for e in log),
           "the game's own log is ordinary lines: %r" % log)
    errors = [e["message"] for e in log if e["level"] == "SEVERE"]
    expect(not errors, "a healthy start reports no error: %r" % errors)
    # The program names its window too; the tab keeps the page's name.
    expect(driver.title == "猫的故事 · Vesk", "the tab's title: " + driver.title)


def told_what_is_missing(name, missing):
    """A browser that lacks `missing` is told so, and downloads nothing of the program."""
    def case(server, driver):
        driver.get(server.base + "index.html")
        wait_for("the message", lambda: "WebAssembly" in text(driver, "vesk-status"))
        expect(text(driver, "vesk-status") == f"这个浏览器玩不了游戏：它没有 {missing}。", text(driver, "vesk-status"))
        expect("vesk.wasm" not in server.asked, "nothing of the program is downloaded for a browser that cannot run it")
    case.__name__ = name
    return case


def a_program_the_browser_cannot_compile_says_why(server, driver):
    driver.get(server.base + "index.html")
    wait_for("the message", lambda: text(driver, "vesk-status") == "这个浏览器启动不了游戏。")
    expect("invalid opcode 0xfc" in text(driver, "vesk-detail"), "the browser's reason: " + text(driver, "vesk-detail"))
    expect(not running(driver), "nothing runs")


def a_script_address_that_names_nothing_says_so(server, driver):
    driver.get(server.base + "index.html?script=/tests/web/page/none.script")
    title = script_title(driver)
    expect(title == "script: error: no script at /tests/web/page/none.script (HTTP 404)", title)
    expect("no script at" in text(driver, "vesk-detail"), "the page says it too")


def a_script_of_another_site_is_refused(server, driver):
    driver.get(server.base + "index.html?script=http://localhost:9/x.script")
    title = script_title(driver)
    expect("a script must be on this site" in title, title)


def a_refused_storage_plays_on_in_memory_with_one_line(server, driver):
    driver.get(server.base + "index.html?script=/tests/web/page/prefs-in-memory.script")
    title = script_title(driver)
    expect(CLOSING.match(title) and CLOSING.match(title).group(2) == "0", title)
    notes = driver.execute_script("return [...document.querySelectorAll('.note')].map(n => n.textContent)")
    expect(notes == ["进度只保留到关闭页面为止：这个浏览器不给网页存数据。"], "one line says so: %r" % notes)


def a_full_storage_plays_on_in_memory_with_one_line(server, driver):
    driver.get(server.base + "index.html?script=/tests/web/page/storage-full.script")
    title = script_title(driver)
    expect(CLOSING.match(title) and CLOSING.match(title).group(2) == "0", title)
    notes = driver.execute_script("return [...document.querySelectorAll('.note')].map(n => n.textContent)")
    expect(notes == ["进度只保留到关闭页面为止：浏览器的存储满了，或不让写入。"], "one line says so: %r" % notes)


def the_simulated_hosts_exit_dialog_stays_on_back_and_quits_on_its_button(server, driver):
    driver.get(server.base + "index.html?host=simulated")
    wait_for("the game to run", lambda: running(driver))
    dialog = ".sim-video .dialog"

    def escape_until_the_dialog_shows():
        # Ad mode comes on (the page's host sends it) a frame after the selection screen starts.
        for _ in range(50):
            for kind in ["keyDown", "keyUp"]:
                driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
                    "type": kind, "key": "Escape", "code": "Escape", "windowsVirtualKeyCode": 27})
            time.sleep(0.2)
            if driver.find_elements("css selector", dialog):
                return True
        return False

    expect(escape_until_the_dialog_shows(), "Escape on the selection screen shows the host's exit dialog")
    calls = driver.execute_script("return vesk.hostCalls.map(c => c.method)")
    expect("ADShowQuit" in calls, "the game asked the host to quit: %r" % calls)
    driver.back()
    wait_for("back to close the dialog", lambda: not driver.find_elements("css selector", dialog))
    time.sleep(0.5)
    expect(running(driver), "back on the dialog stays in the game")
    expect(escape_until_the_dialog_shows(), "the dialog comes again")
    driver.find_elements("css selector", dialog + " button")[1].click()
    wait_for("the page's last card", lambda: text(driver, "vesk-status") == "谢谢你来玩！")
    expect(text(driver, "vesk-retry") == "再玩一次", "the button: " + text(driver, "vesk-retry"))
    expect(not running(driver), "退出 quits the game")


def an_upright_phone_is_asked_to_turn_for_the_story(server, driver):
    driver.get(server.base + "index.html?script=/tests/web/page/story-upright.script")
    title = script_title(driver)
    expect(CLOSING.match(title) and CLOSING.match(title).group(2) == "0", title)
    card = driver.execute_script("const c = document.querySelector('.turn'); return c ? c.textContent : ''")
    expect(card == "把手机横过来玩这一段要横着屏幕玩。", "the card over the letterbox: %r" % card)


def the_safe_area_reaches_the_game_in_its_pixels_and_follows_a_turn(server, driver):
    driver.execute_cdp_cmd("Emulation.setSafeAreaInsetsOverride",
                           {"insets": {"top": 47, "bottom": 34, "left": 0, "right": 0}})
    driver.get(server.base + "index.html")
    wait_for("the game to run", lambda: running(driver))
    wait_for("the upright insets at 3 pixels a point", lambda: driver.execute_script(
        "return vesk.safeArea") == [0, 141, 0, 102], 10)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setSafeAreaInsetsOverride",
                           {"insets": {"top": 0, "bottom": 21, "left": 47, "right": 47}})
    driver.execute_script("window.dispatchEvent(new Event('resize'))")
    wait_for("the turned insets", lambda: driver.execute_script("return vesk.safeArea") == [141, 0, 141, 63], 10)
    expect(driver.execute_script("return [canvas.width, canvas.height]") == [2532, 1170], "the canvas turned too")


def sound_waits_for_the_first_touch_and_stops_with_a_hidden_page(server, driver):
    driver.get(server.base + "index.html?script=/tests/web/page/sound-waits.script")
    wait_for("the script to ask for a touch", lambda: any(
        "driver: tap" in e["message"] for e in driver.get_log("browser")))
    states = driver.execute_script("return vesk.soundStates()")
    expect(states and all(s == "suspended" for s in states), "before a touch the sound waits: %r" % states)
    for kind in ["touchStart", "touchEnd"]:
        points = [{"x": 20, "y": 20}] if kind == "touchStart" else []
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
    wait_for("the sound to start", lambda: "running" in driver.execute_script("return vesk.soundStates()"), 10)
    hidden = ("Object.defineProperty(document, 'hidden', {configurable: true, get: () => %s});"
              "document.dispatchEvent(new Event('visibilitychange'));")
    driver.execute_script(hidden % "true")
    wait_for("a hidden page's sound to stop", lambda: "running" not in driver.execute_script(
        "return vesk.soundStates()"), 10)
    driver.execute_script(hidden % "false")
    wait_for("the sound to come back", lambda: "running" in driver.execute_script("return vesk.soundStates()"), 10)
    title = script_title(driver)
    expect(CLOSING.match(title) and CLOSING.match(title).group(2) == "0", title)


CASES = [
    (a_failed_download_says_so_and_its_retry_fetches_only_what_failed, None),
    (a_missing_program_file_says_so, None),
    (a_program_that_cannot_set_up_says_why_and_offers_a_retry, None),
    (told_what_is_missing("a_browser_without_webassembly_is_told_what_is_missing", "WebAssembly"), "delete window.WebAssembly;"),
    # WebAssembly without its exceptions (browsers before 2022): the checking module is refused.
    (told_what_is_missing("a_webassembly_without_exceptions_is_told_what_is_missing", "WebAssembly 的异常处理"),
     "WebAssembly.validate = () => false;"),
    # An older WebAssembly than the program needs: the browser refuses to compile it.
    (a_program_the_browser_cannot_compile_says_why,
     "WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError('invalid opcode 0xfc'));"),
    (a_script_address_that_names_nothing_says_so, None),
    (a_script_of_another_site_is_refused, None),
    (a_refused_storage_plays_on_in_memory_with_one_line, "delete window.indexedDB;"),
    # The storage takes the data folder as it was, then refuses every write.
    (a_full_storage_plays_on_in_memory_with_one_line,
     "const wait = setInterval(() => { if (!window.Module || !Module.FS) return; clearInterval(wait);"
     " const real = Module.FS.syncfs; Module.FS.syncfs = (populate, done) => populate"
     " ? real.call(Module.FS, populate, done) : done(new DOMException('full', 'QuotaExceededError')); }, 1);"),
    (the_simulated_hosts_exit_dialog_stays_on_back_and_quits_on_its_button, None),
    (a_healthy_start_logs_its_lines_without_errors, None),
    (an_upright_phone_is_asked_to_turn_for_the_story, None),
    (the_safe_area_reaches_the_game_in_its_pixels_and_follows_a_turn, None),
    (sound_waits_for_the_first_touch_and_stops_with_a_hidden_page, None),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--only", default="")
    options = parser.parse_args()
    only = [n for n in options.only.split(",") if n]
    server = Server(os.path.abspath(options.site))
    failed = 0
    for case, before_page in CASES:
        if only and not any(n in case.__name__ for n in only):
            continue
        server.asked.clear()
        server.rewrite.clear()
        driver = open_browser(before_page)
        try:
            case(server, driver)
            print("passed: " + case.__name__)
        except Exception as e:  # every case runs; each failure is named with what was seen
            failed += 1
            print("FAILED: %s: %s" % (case.__name__, e))
            for entry in driver.get_log("browser")[-20:]:
                print("    console: " + entry["message"])
        finally:
            driver.quit()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
