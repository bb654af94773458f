"""Start-up of one program in a fresh 1280 × 720 Xvfb: when its window shows, when its first content
shows (the first screen that is not one colour), the CPU time it spent until then, its resident
memory at that moment, and its CPU share while it sits idle 0–10 s and 10–20 s after.

xwatch polls the screen through shared memory every ~1 ms from before the launch, so the two
times are within a couple of milliseconds of when the X server had the pixels."""
import json
import os
import subprocess
import time

from harness import HarnessError, memory, screenshot, stop, to_png, watch, xserver


def run_startup(program, cmd, display, rundir, xwatch, env_extra=None, idle_s=10.0):
    os.makedirs(rundir, exist_ok=True)
    result = {"kind": "startup", "program": program}
    with xserver(display) as env:
        env.update(env_extra or {})
        first_ppm = f"{rundir}/first_content.ppm"
        watcher = subprocess.Popen([xwatch, "startup", "90", first_ppm], env=env, stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, text=True)
        if watcher.stdout.readline().strip() != "ready":
            raise HarnessError("xwatch did not start")
        with open(f"{rundir}/stdout.txt", "w") as out, open(f"{rundir}/stderr.txt", "w") as err:
            t0 = time.monotonic()
            proc = subprocess.Popen(cmd, env=env, stdout=out, stderr=err, cwd=rundir)
        try:
            watcher.stdin.write(f"{proc.pid} {t0:.6f}\n")
            watcher.stdin.close()
            said = watcher.stdout.read()
            watcher.wait()
            try:
                seen = json.loads(said)
            except ValueError:
                raise HarnessError(f"xwatch ended without a figure (exit {watcher.returncode})") from None
            if seen["content_s"] < 0:
                raise HarnessError(f"{program}: nothing shown within 90 s (exit {proc.poll()})")
            result.update(pid=proc.pid, window_s=round(seen["window_s"], 4), content_s=round(seen["content_s"], 4),
                          cpu_to_content_s=seen["cpu_ticks_to_content_s"],
                          cpu_sched_to_content_s=seen["cpu_sched_to_content_s"],
                          rss_kb_at_content=seen["rss_kb_at_content"])
            result["colours_first_content"] = to_png(first_ppm, f"{rundir}/first_content.png")
            for span in ("0_10s", "10_20s"):
                idle = watch([xwatch, "observe", str(proc.pid), str(idle_s), "20"], env)
                if proc.poll() is not None:
                    raise HarnessError(f"{program} ended while idle (exit {proc.returncode})")
                # The scheduler's nanoseconds rather than clock ticks: over 10 s one tick is 0.1 % of
                # a core, as much as an idle figure itself.
                result[f"idle_cpu_pct_{span}"] = idle["cpu_pct_sched"]
                result[f"idle_screen_changes_{span}"] = idle["changes"]
            result.update({f"{k}_kb_20s" if k != "Threads" else "threads": v for k, v in memory(proc.pid).items()})
            screenshot(env, f"{rundir}/screen_20s.png")
        finally:
            if watcher.poll() is None:
                watcher.kill()
                watcher.wait()
            stop(proc, result)
    return result
