#!/usr/bin/python3
"""Measures Vesk in a real window beside the floor program and its peers, the same way every run,
and prints the medians as a Markdown table with Vesk's figures as ratios to the others measured
in that run. tools/perf/run.sh installs what this needs and calls it; see tools/perf/README.md.

Every round runs every measurement once, in the same order, each in a fresh X server; a warm-up
round comes first and is left out of the medians (it fills the system's file cache and Ren'Py's
compiled-script cache, which would otherwise count against whoever runs first)."""
import argparse
import datetime
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # no compiled modules left in the checkout

from clickrun import STEPS, run_clicks  # noqa: E402
from harness import HarnessError  # noqa: E402
from measure import run_startup  # noqa: E402
from playthrough import run_play  # noqa: E402

THE_QUESTION = "/usr/share/games/renpy/the_question"

# (key, column title) of the start-up measurements, in the order a round runs them.
STARTUP = [
    ("floor", "floor"),
    ("floor_nogl", "floor, no GL framebuffer"),
    ("love", "LÖVE"),
    ("renpy", "Ren'Py, The Question"),
    ("vesk_first", "Vesk, empty raster cache"),
    ("vesk_later", "Vesk, later launch"),
    ("vesk_world", "Vesk, world sample"),
]
PEERS = ["floor", "floor_nogl", "love", "renpy"]
PEER_NAMES = {"floor": "floor", "floor_nogl": "floor (no GL framebuffer)", "love": "LÖVE", "renpy": "Ren'Py"}
CLICK_NAMES = {
    "select_to_story_start_panel": "selection → story start panel",
    "start_panel_to_character_choice": "开始游戏 → character choice",
    "choice_to_time_node": "老板 → first node",
    "time_node_to_character_node": "继续 → first character node",
}
# What the game is meant to reach; the table says whether the medians do.
AIM_CLICK_FIRST_MS, AIM_CLICK_LATER_MS = 40, 20
AIM_RSS_FIRST_SCREEN_MB, AIM_RSS_AFTER_PLAY_MB, AIM_IDLE_PCT = 30, 50, 0.5
AIM_WORLD_CPU_PCT, AIM_WORLD_RSS_MB = 25, 50


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--quick", action="store_true", help="one round and no warm-up, for trying the harness out")
    p.add_argument("--rounds", type=int, default=5, help="rounds counted in the medians (default 5)")
    p.add_argument("--no-warmup", action="store_true", help="leave out the warm-up round")
    p.add_argument("--work", default=os.environ.get("VESK_PERF_WORK", os.path.join(ROOT, "build", "perf")),
                   help="work folder: helpers, one folder per run (default $VESK_PERF_WORK, else build/perf)")
    p.add_argument("--display", default=os.environ.get("VESK_PERF_DISPLAY", ":120"),
                   help="X display number for the measurements' Xvfb (default $VESK_PERF_DISPLAY, else :120)")
    p.add_argument("--vesk", default=os.path.join(ROOT, "build", "app", "vesk"), help="the vesk program")
    p.add_argument("--assets", default=None, help="its assets folder (default: assets beside the program's checkout, else ours)")
    p.add_argument("--scripts", default=None, help="the scripted-play tests' folder for the play (default: beside the assets)")
    p.add_argument("--only", default=None,
                   help="comma-separated subset of: " + ",".join(k for k, _ in STARTUP) + ",clicks,play,play_fast")
    p.add_argument("--summary", metavar="RESULTS.jsonl", help="print the tables of an earlier run and stop")
    args = p.parse_args(argv)
    if args.quick:
        args.rounds, args.no_warmup = 1, True
    return args


def checkout_of(path):
    """The checkout folder a program or assets folder belongs to, if any."""
    d = os.path.dirname(os.path.abspath(path))
    while d != "/":
        if os.path.exists(os.path.join(d, ".git")):
            return d
        d = os.path.dirname(d)
    return None


def compile_helpers(work):
    bindir = os.path.join(work, "bin")
    os.makedirs(bindir, exist_ok=True)
    sdl = subprocess.run(["sdl2-config", "--cflags", "--libs"], stdout=subprocess.PIPE, text=True, check=True).stdout.split()
    builds = {
        "xwatch": ["gcc", "-O2", "-Wall", os.path.join(HERE, "xwatch.c"), "-o", os.path.join(bindir, "xwatch"),
                   "-lX11", "-lXext", "-lXtst"],
        "sdlmin": ["gcc", "-O2", "-Wall", os.path.join(HERE, "sdlmin.c"), "-o", os.path.join(bindir, "sdlmin")] + sdl + ["-lSDL2_ttf"],
    }
    for name, cmd in builds.items():
        out = os.path.join(bindir, name)
        if not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(os.path.join(HERE, name + ".c")):
            subprocess.run(cmd, check=True)
    return os.path.join(bindir, "xwatch"), os.path.join(bindir, "sdlmin")


def cjk_font():
    """The font fontconfig gives for Chinese, as the game's own text finds its font."""
    r = subprocess.run(["fc-match", "-f", "%{file}", "sans-serif:lang=zh-cn"], stdout=subprocess.PIPE, text=True)
    return r.stdout.strip()


def tool_version(args):
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=30).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return None


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def run(args):
    only = set(args.only.split(",")) if args.only else None
    known = {k for k, _ in STARTUP} | {"clicks", "play", "play_fast"}
    if only and not only <= known:
        sys.exit(f"perf: --only knows {','.join(sorted(known))}, not {','.join(sorted(only - known))}")
    vesk_src = os.path.abspath(args.vesk)
    if not os.access(vesk_src, os.X_OK):
        sys.exit(f"perf: no vesk program at {vesk_src} (build it with tools/build.sh, or give --vesk)")
    home = checkout_of(vesk_src) or ROOT
    assets_src = os.path.abspath(args.assets or os.path.join(home, "assets"))
    scripts = os.path.abspath(args.scripts or os.path.join(os.path.dirname(assets_src), "tests", "scripts"))
    if not os.path.isdir(scripts):
        scripts = os.path.join(ROOT, "tests", "scripts")
    work = os.path.abspath(args.work)
    xwatch, sdlmin = compile_helpers(work)
    font = cjk_font()

    stamp = datetime.datetime.now(datetime.timezone.utc).strftime("%Y%m%d-%H%M%S")
    rundir = os.path.join(work, "run-" + stamp)
    os.makedirs(rundir)
    # The program and its assets are copied first, so that a rebuild elsewhere during the run
    # cannot mix two builds in one table.
    vesk = os.path.join(rundir, "vesk")
    shutil.copy2(vesk_src, vesk)
    assets = os.path.join(rundir, "assets")
    shutil.copytree(assets_src, assets)
    world_assets = os.path.join(rundir, "world")
    world_src = os.path.join(home, "samples", "world")
    if os.path.isdir(world_src):
        shutil.copytree(world_src, world_assets)
    results_path = os.path.join(rundir, "results.jsonl")

    wanted = lambda key: only is None or key in only  # noqa: E731
    commands = {
        "floor": [sdlmin, font],
        "floor_nogl": [sdlmin, font, "--no-gl-framebuffer"],
        "love": ["/usr/bin/love", os.path.join(HERE, "lovegame")],
        "renpy": ["/usr/bin/python3", os.path.join(HERE, "renpy_py311_shim.py"), THE_QUESTION],
    }

    def round_plan(rd):
        plan = []
        for key, _ in STARTUP:
            if not wanted(key):
                continue
            if key == "vesk_world":
                # The maze game draws every frame while its characters move: its "idle" CPU is
                # what its frames cost, drawn by SDL's software renderer as on a phone without GL.
                cmd = [vesk, "--assets", world_assets, "--data", os.path.join(rd, key, "data")]
                extra = {"XDG_CACHE_HOME": os.path.join(rd, "cache-world"), "SDL_RENDER_DRIVER": "software"}
                os.makedirs(cmd[-1], exist_ok=True)
            elif key.startswith("vesk"):
                # A fresh data folder every launch; the later launch finds the first one's rasters.
                cmd = [vesk, "--assets", assets, "--data", os.path.join(rd, key, "data")]
                extra = {"XDG_CACHE_HOME": os.path.join(rd, "cache-startup")}
                os.makedirs(cmd[-1], exist_ok=True)
            else:
                cmd, extra = commands[key], None
            plan.append((key, lambda key=key, cmd=cmd, extra=extra:
                         run_startup(key, cmd, args.display, os.path.join(rd, key), xwatch, extra)))
        if wanted("clicks"):
            for key in ("clicks_first", "clicks_later"):
                plan.append((key, lambda key=key: run_clicks(key, vesk, assets, args.display, os.path.join(rd, key), xwatch,
                                                             os.path.join(rd, "cache-clicks"))))
        # "play" at a player's pace, "play_fast" at the tests' pace; each with its own raster cache.
        for kind, pace in (("play", "player"), ("play_fast", "fast")):
            if not wanted(kind):
                continue
            for key in (f"{kind}_first", f"{kind}_later"):
                plan.append((key, lambda key=key, kind=kind, pace=pace:
                             run_play(key, vesk, assets, args.display, os.path.join(rd, key), scripts,
                                      os.path.join(rd, f"cache-{kind}"), pace)))
        return plan

    meta = {
        "kind": "meta", "started": stamp, "vesk": vesk_src, "vesk_sha256": sha256(vesk_src), "assets": assets_src,
        "vesk_built": datetime.datetime.fromtimestamp(os.path.getmtime(vesk_src), datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "vesk_commit": tool_version(["git", "-C", home, "rev-parse", "--short", "HEAD"]),
        "harness_commit": tool_version(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"]),
        "rounds": args.rounds, "warmup": not args.no_warmup, "display": args.display, "cores": os.cpu_count(),
        "loadavg": os.getloadavg(), "font": font, "love": tool_version(["/usr/bin/love", "--version"]),
        "renpy": tool_version(["dpkg-query", "-W", "-f", "${Version}", "renpy"]),
        "sdl": tool_version(["sdl2-config", "--version"]),
        "env": {k: v for k, v in os.environ.items() if k.startswith("VESK_")},
    }
    write(results_path, meta)
    rounds = ([0] if not args.no_warmup else []) + list(range(1, args.rounds + 1))
    began = time.monotonic()
    for rnd in rounds:
        rd = os.path.join(rundir, f"round{rnd}")
        for key, measure in round_plan(rd):
            t = time.monotonic()
            load = os.getloadavg()[0]
            try:
                result = measure()
            except Exception as e:  # noqa: BLE001 - one failed measurement must not end the run
                result = {"kind": kind_of(key), "program": key, "error": str(e)}
                if not isinstance(e, HarnessError):
                    result["trace"] = traceback.format_exc()
            result.update(round=rnd, warmup=rnd == 0, load=round(load, 2), seconds=round(time.monotonic() - t, 1))
            write(results_path, result)
            state = "error: " + result["error"] if "error" in result else "ok"
            print(f"perf: round {rnd}{' (warm-up)' if rnd == 0 else ''} {key}: {state} "
                  f"({result['seconds']} s, {(time.monotonic() - began) / 60:.1f} min in)", file=sys.stderr, flush=True)
    # The copy of the program goes (its checksum is in the first line); the assets stay with the run.
    os.unlink(vesk)
    table = summarize(read(results_path))
    with open(os.path.join(rundir, "summary.md"), "w") as f:
        f.write(table)
    print(table)
    print(f"perf: results in {results_path}, tables in {os.path.join(rundir, 'summary.md')}", file=sys.stderr)


def kind_of(key):
    return "clicks" if key.startswith("clicks") else "play" if key.startswith("play") else "startup"


def write(path, record):
    with open(path, "a") as f:
        f.write(json.dumps(record, ensure_ascii=False) + "\n")


def read(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


# --- the tables ---------------------------------------------------------------------------------

class Figures:
    def __init__(self, records):
        self.meta = next((r for r in records if r.get("kind") == "meta"), {})
        self.counted = [r for r in records if r.get("kind") != "meta" and not r.get("warmup")]

    def values(self, program, get):
        out = []
        for r in self.counted:
            if r.get("program") == program and "error" not in r:
                try:
                    v = get(r)
                except (KeyError, TypeError):
                    continue
                if v is not None:
                    out.append(v)
        return out

    def median(self, program, get):
        v = self.values(program, get)
        return statistics.median(v) if v else None

    def errors(self):
        return [r for r in self.counted if "error" in r]


def key(name):
    return lambda r: r[name]


def kb_to_mb(v):
    """/proc counts in KiB; the tables give MB of 10^6 bytes, as the aims are written."""
    return None if v is None else v * 1024 / 1e6


def cell(values, fmt):
    if not values:
        return "—"
    m = statistics.median(values)
    if len(values) == 1:
        return fmt(m)
    bare = lambda v: fmt(v).rsplit(" ", 1)[0]  # noqa: E731 - the unit once, after the median
    return f"{fmt(m)} ({bare(min(values))}–{bare(max(values))})"


def seconds(v):
    return f"{v:.3f} s" if v < 1 else f"{v:.2f} s"


def mb(v):
    return f"{v:.1f} MB"


def pct(v):
    return f"{v:.2f} %"


def ms(v):
    return f"{v * 1000:.0f} ms"


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "—"
    r = a / b
    if r >= 10:
        return f"{r:.0f}×"
    return f"{r:.2f}×" if r >= 0.1 else f"{r:.2g}×"


def summarize(records):
    f = Figures(records)
    meta = f.meta
    n_rounds = len({r["round"] for r in f.counted})
    loads = [r["load"] for r in f.counted if "load" in r]
    out = [f"## Window measurements, run {meta.get('started', '?')}", ""]
    out.append(f"{n_rounds} round(s){' after a warm-up round' if meta.get('warmup') else ''}, medians with the range in "
               f"brackets; 1280 × 720 Xvfb, software drawing; load average {min(loads):.1f}–{max(loads):.1f} on "
               f"{meta.get('cores')} cores. Vesk {meta.get('vesk')}, built {meta.get('vesk_built', '?')} "
               f"(its checkout at {meta.get('vesk_commit') or '?'} when the run began), "
               f"{meta.get('love') or 'LÖVE ?'}, Ren'Py {meta.get('renpy') or '?'}, SDL {meta.get('sdl') or '?'}."
               if loads else "No counted measurements.")
    out.append("")

    rows = [
        ("window shown", key("window_s"), seconds),
        ("first content", key("content_s"), seconds),
        ("CPU time to first content", key("cpu_to_content_s"), seconds),
        ("resident memory at first content", lambda r: kb_to_mb(r["rss_kb_at_content"]), mb),
        ("peak resident memory by +20 s", lambda r: kb_to_mb(r["VmHWM_kb_20s"]), mb),
        ("idle CPU 0–10 s after first content (of a core)", key("idle_cpu_pct_0_10s"), pct),
        ("idle CPU 10–20 s after", key("idle_cpu_pct_10_20s"), pct),
    ]
    present = [(k, title) for k, title in STARTUP if f.values(k, key("content_s"))]
    if present:
        out.append("### Start-up")
        out.append("")
        out.append("| | " + " | ".join(title for _, title in present) + " |")
        out.append("|---|" + "---|" * len(present))
        for name, get, fmt in rows:
            out.append(f"| {name} | " + " | ".join(cell(f.values(k, get), fmt) for k, _ in present) + " |")
        out.append("")

    # Vesk against the others of this run.
    peers = [p for p in PEERS if f.values(p, key("content_s"))]
    peer_rss = {p: f.median(p, lambda r: kb_to_mb(r["rss_kb_at_content"])) for p in peers}
    peer_idle = {p: f.median(p, key("idle_cpu_pct_10_20s")) for p in peers}
    lines = []

    def against(name, value, fmt, peer_values, aim=None, aim_ok=None):
        if value is None:
            return
        cells = [ratio(value, peer_values.get(p)) for p in peers]
        verdict = "" if aim is None else f"{aim}: {'met' if aim_ok(value) else 'missed'}"
        lines.append(f"| {name} | {fmt(value)} | " + " | ".join(cells) + f" | {verdict} |")

    for which, label in (("vesk_first", "empty raster cache"), ("vesk_later", "later launch")):
        for name, get, fmt in rows[:4]:
            peer_values = {p: f.median(p, get) for p in peers}
            aim, ok = (None, None)
            if name.startswith("resident"):
                aim, ok = f"≤ {AIM_RSS_FIRST_SCREEN_MB} MB", lambda v: v <= AIM_RSS_FIRST_SCREEN_MB
            against(f"{name}, {label}", f.median(which, get), fmt, peer_values, aim, ok)
    # The aim is judged at a player's pace; the fast pace's figures are given beside it.
    for which, label in (("play_first", "player's pace, empty raster cache"), ("play_later", "player's pace, later launch"),
                         ("play_fast_first", "fast pace, empty raster cache"), ("play_fast_later", "fast pace, later launch")):
        aim, ok = (f"≤ {AIM_RSS_AFTER_PLAY_MB} MB", lambda v: v <= AIM_RSS_AFTER_PLAY_MB) if "fast" not in which else (None, None)
        against(f"resident memory at the end of the play, {label}",
                f.median(which, lambda r: kb_to_mb(r["VmRSS_kb_at_end"])), mb, peer_rss, aim, ok)
    idle_rows = [
        ("idle CPU 10–20 s after start-up (selection screen)", "vesk_first", key("idle_cpu_pct_10_20s")),
        ("idle CPU on the selection screen, clicks run", "clicks_first", lambda r: r["idle_selection"]["cpu_pct_sched"]),
        ("idle CPU on a character node with its choices up", "clicks_first", lambda r: r["node_idle_9_19s"]["cpu_pct_sched"]),
    ]
    for name, which, get in idle_rows:
        against(name, f.median(which, get), pct, peer_idle, f"≤ {AIM_IDLE_PCT} %", lambda v: v <= AIM_IDLE_PCT)
    # The world sample draws every frame: set against the floor's frames, which only wait.
    against("world sample: CPU 10–20 s after start-up, every frame drawn", f.median("vesk_world", key("idle_cpu_pct_10_20s")),
            pct, peer_idle, f"≤ {AIM_WORLD_CPU_PCT} %", lambda v: v <= AIM_WORLD_CPU_PCT)
    against("world sample: resident memory at +20 s", f.median("vesk_world", lambda r: kb_to_mb(r["VmRSS_kb_20s"])), mb,
            peer_rss, f"≤ {AIM_WORLD_RSS_MB} MB", lambda v: v <= AIM_WORLD_RSS_MB)
    if lines and peers:
        out.append("### Vesk against the others measured in this run")
        out.append("")
        out.append("Ratios of medians; memory and idle are set against the others' at first content and 10–20 s after it.")
        out.append("")
        out.append("| Vesk | median | " + " | ".join("× " + PEER_NAMES[p] for p in peers) + " | aim |")
        out.append("|---|---|" + "---|" * len(peers) + "---|")
        out += lines
        out.append("")
        for name, which, get, fmt in (
                ("first content", "vesk_first", key("content_s"), seconds),
                ("CPU time to first content", "vesk_first", key("cpu_to_content_s"), seconds),
                ("resident memory at first content", "vesk_first", lambda r: kb_to_mb(r["rss_kb_at_content"]), mb),
                ("resident memory after the whole story", "play_first", lambda r: kb_to_mb(r["VmRSS_kb_at_end"]), mb)):
            v = f.median(which, get)
            if v is None:
                continue
            peer_get = get if which.startswith("vesk") else (lambda r: kb_to_mb(r["rss_kb_at_content"]))
            parts = [f"{ratio(v, f.median(p, peer_get))} {PEER_NAMES[p]}" for p in peers]
            tail = "" if which.startswith("vesk") else " (the others at first content)"
            out.append(f"- Vesk {name} {fmt(v)} = " + ", ".join(parts) + tail)
        out.append("")

    if f.values("clicks_first", key("idle_selection")) or f.values("clicks_later", key("idle_selection")):
        out.append("### Clicks into the story (release → first frame of the new screen)")
        out.append("")
        out.append(f"| click | first launch | later launch | aim ≤ {AIM_CLICK_FIRST_MS} ms first, ≤ {AIM_CLICK_LATER_MS} ms later |")
        out.append("|---|---|---|---|")
        for step, _, _ in STEPS:
            first = f.values("clicks_first", lambda r: r[step]["new_screen_s"])
            later = f.values("clicks_later", lambda r: r[step]["new_screen_s"])
            verdict = []
            if first:
                verdict.append("first " + ("met" if statistics.median(first) * 1000 <= AIM_CLICK_FIRST_MS else "missed"))
            if later:
                verdict.append("later " + ("met" if statistics.median(later) * 1000 <= AIM_CLICK_LATER_MS else "missed"))
            out.append(f"| {CLICK_NAMES.get(step, step)} | {cell(first, ms)} | {cell(later, ms)} | {', '.join(verdict)} |")
        for name, get, fmt in (
                ("CPU time of the four clicks", lambda r: sum(r[s]["cpu_sched_to_new_screen_s"] for s, _, _ in STEPS), ms),
                ("idle CPU on the selection screen", lambda r: r["idle_selection"]["cpu_pct_sched"], pct),
                ("CPU while the first line types (+0.3–4.3 s)", lambda r: r["node_typing_0.3_4.3s"]["cpu_pct_sched"], pct),
                ("idle CPU on the character node (+9–19 s)", lambda r: r["node_idle_9_19s"]["cpu_pct_sched"], pct),
                ("resident memory after the clicks (+19 s)", lambda r: kb_to_mb(r["VmRSS_kb_after_clicks"]), mb),
                ("peak resident memory", lambda r: kb_to_mb(r["VmHWM_kb_after_clicks"]), mb)):
            out.append(f"| {name} | {cell(f.values('clicks_first', get), fmt)} | {cell(f.values('clicks_later', get), fmt)} | |")
        out.append("")

    for kind, pace in (("play", "at a player's pace"), ("play_fast", "at the tests' fast pace")):
        first, later = f"{kind}_first", f"{kind}_later"
        if not (f.values(first, key("mark_s")) or f.values(later, key("mark_s"))):
            continue
        out.append(f"### Memory after the whole story in a window, {pace} (both lines, eight endings, one run)")
        out.append("")
        out.append("| | empty raster cache | later launch |")
        out.append("|---|---|---|")
        for name, get, fmt in (
                ("resident at the end of the play (process stopped at the mark)", lambda r: kb_to_mb(r["VmRSS_kb_at_end"]), mb),
                ("anonymous part of it (RssAnon)", lambda r: kb_to_mb(r["RssAnon_kb_at_end"]), mb),
                ("resident over the trailing idle frames (median)", lambda r: kb_to_mb(r["rss_kb_trailing_median"]), mb),
                ("peak resident (VmHWM)", lambda r: kb_to_mb(r["vmhwm_kb"]), mb),
                ("wall time of the play", key("mark_s"), seconds)):
            out.append(f"| {name} | {cell(f.values(first, get), fmt)} | {cell(f.values(later, get), fmt)} |")
        scripts = {r.get("script") for r in f.counted
                   if r.get("program") in (first, later) and "error" not in r}
        out.append(f"| the play's checks | {'; '.join(sorted(s for s in scripts if s))} | |")
        out.append("")

    errors = f.errors()
    if errors:
        out.append("### Measurements that failed")
        out.append("")
        for r in errors:
            out.append(f"- round {r.get('round')} {r.get('program')}: {r['error']}")
        out.append("")
    return "\n".join(out)


def main(argv):
    args = parse_args(argv)
    if args.summary:
        print(summarize(read(args.summary)))
        return
    run(args)


if __name__ == "__main__":
    main(sys.argv[1:])
