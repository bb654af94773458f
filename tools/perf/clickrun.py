"""Vesk in a fresh 1280 × 720 Xvfb, clicked from the selection screen into the story's first
character node as a player would, each click timed from the button's release to the first frame
that shows the new screen; then the CPU share while the node's first line types and while the
node stands still with its choices up.

The pointer is moved by xdotool and left to rest, so that hover changes are drawn before the
press; the press itself comes from xwatch through XTest, held 30 ms, because xdotool's own
start-up varies by tens of milliseconds. A new screen is the first frame after the release in
which a fifth of the pixels differ from the screen before the press."""
import json
import os
import subprocess
import time

from harness import HarnessError, memory, quiet, screenshot, stop, watch, xserver

# Window points are screen pixels: the window opens at 0,0 filling the 1280 × 720 screen.
# VESK_PERF_CLICK_STEPS='[["name", x, y], ...]' replaces them when the layout moves.
STEPS = [
    ("select_to_story_start_panel", 413, 400),      # 猫的故事 on the selection screen
    ("start_panel_to_character_choice", 640, 440),  # 开始游戏
    ("choice_to_time_node", 920, 613),              # 老板
    ("time_node_to_character_node", 640, 613),      # 继续
]
if os.environ.get("VESK_PERF_CLICK_STEPS"):
    STEPS = [tuple(s) for s in json.loads(os.environ["VESK_PERF_CLICK_STEPS"])]


def run_clicks(label, vesk, assets, display, rundir, xwatch, cache_home):
    os.makedirs(rundir, exist_ok=True)
    data = f"{rundir}/data"
    os.makedirs(data, exist_ok=True)
    result = {"kind": "clicks", "program": label}
    with xserver(display) as env:
        env["XDG_CACHE_HOME"] = cache_home
        with open(f"{rundir}/stdout.txt", "w") as out, open(f"{rundir}/stderr.txt", "w") as err:
            proc = subprocess.Popen([vesk, "--assets", assets, "--data", data], env=env, stdout=out, stderr=err)
        pid = str(proc.pid)
        try:
            deadline = time.monotonic() + 20
            while not quiet(["xdotool", "search", "--onlyvisible", "--class", "."], env).stdout.strip():
                if proc.poll() is not None or time.monotonic() > deadline:
                    raise HarnessError(f"no window (exit {proc.poll()})")
                time.sleep(0.01)
            # Past the launch's own work (the selection screen's pictures, the story read ahead).
            time.sleep(3.0)
            result["idle_selection"] = watch([xwatch, "observe", pid, "5", "20"], env)
            t_drawn = None
            for i, (name, x, y) in enumerate(STEPS):
                quiet(["xdotool", "mousemove", str(x), str(y)], env)
                time.sleep(0.7)
                last = i == len(STEPS) - 1
                # The character node starts typing at once: its watch stops 50 ms after its first
                # new frame, as a second without change would never come. The others are watched
                # until a second without change, so that what the click set going has finished.
                timeout, settle = ("0.6", "50") if last else ("10", "1000")
                shot = f"{rundir}/{i}_{name}.ppm"
                step = watch([xwatch, "press", pid, shot, timeout, settle, "30"], env)
                result[name] = step
                if step["new_screen_s"] < 0:
                    raise HarnessError(f"the click {name} at {x},{y} changed no screen (the layout may have moved)")
                os.unlink(shot)
                t_drawn = time.monotonic() - (step["watch_end_s"] - step["new_screen_s"])
            time.sleep(max(0.0, t_drawn + 0.3 - time.monotonic()))
            result["node_typing_0.3_4.3s"] = watch([xwatch, "observe", pid, "4", "20"], env)
            screenshot(env, f"{rundir}/node_typing_end.png")
            time.sleep(max(0.0, t_drawn + 9 - time.monotonic()))
            result["node_idle_9_19s"] = watch([xwatch, "observe", pid, "10", "20"], env)
            screenshot(env, f"{rundir}/node_idle_end.png")
            if proc.poll() is not None:
                raise HarnessError(f"vesk ended on the character node (exit {proc.returncode})")
            result.update({f"{k}_kb_after_clicks" if k != "Threads" else "threads": v for k, v in memory(proc.pid).items()})
        finally:
            stop(proc, result)
    return result
