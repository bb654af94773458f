"""Vesk's resident memory after playing the whole story in a window: both story lines to each of
the endings that choices alone decide (老板's three, then back to the selection screen, 多尔万's
five), as the scripted-play tests story-endings-laoban and story-endings-dorvan play them, joined
into one run.

A script played in a window runs the real window, renderer, raster workers and sound device. It
is played at one of two paces:
- "player": the game started with --real-time, so every frame waits for the clock and game time
  passes as a player's does; the script's waits (a node's lines typing out) take their seconds,
  and a pause of PAUSE_S comes before every press, for the player's hand. The play takes minutes.
- "fast": game time steps by 1/60 s a frame without waiting for the clock, as the tests run, so
  the play takes seconds; every screen of it is still drawn, but the workers behind the screens
  (pictures, sound) have far less time between them than a player gives them.
When the play is done the script prints a mark; on reading it the harness stops the process
(SIGSTOP), reads /proc/PID/status and lets it go on, so "at the end of the play" is the ending
screen of the last line with nothing torn down yet. The script then runs idle frames on that
screen for about a second, sampled every 50 ms. VmRSS is sampled every 50 ms through the whole
run; VmHWM is the kernel's peak of it."""
import os
import signal
import statistics
import subprocess
import threading
import time

from harness import HarnessError, memory, status_kb, xserver

MARK = "vesk-perf: play done"
PACES = ("player", "fast")
# Idle frames on the last screen after the mark, about a second of wall time: at the fast pace
# frames that change nothing cost tens of microseconds.
TRAILING_FRAMES = {"player": 60, "fast": 30000}
# At the player's pace, before every press.
PAUSE_S = 0.5
# The fast play takes seconds, the player's about four minutes.
TIME_LIMIT_S = {"player": 900, "fast": 300}
# From 老板's last ending to the selection screen, as a player goes: the pause overlay, back
# to the start panel, out of the story.
BACK_TO_SELECTION = """
# back to the selection screen
back
click Image-Pause/Button-BacktoStart
click Button-QuitGame
frames 1
expect-visible Button-Cat yes
"""


def play_script(scripts_dir, pace):
    """One script of both lines, from the scripted-play tests as they are in the checkout."""
    laoban = open(os.path.join(scripts_dir, "story-endings-laoban.script"), encoding="utf-8").read()
    dorvan = open(os.path.join(scripts_dir, "story-endings-dorvan.script"), encoding="utf-8").read()
    # Set-up commands may only come before the first frame; the first script's set-up stands.
    dorvan = "\n".join(line for line in dorvan.splitlines() if not line.startswith("host "))
    play = laoban + BACK_TO_SELECTION + dorvan
    if pace == "player":
        play = "\n".join(f"wait {PAUSE_S}\n{line}" if line.split()[:1] in (["click"], ["click-text"]) else line
                         for line in play.splitlines())
    return (play + f'\n\n# the end of the play, then the last screen left standing\nprint "{MARK}"\n'
            f'frames {TRAILING_FRAMES[pace]}\n')


def run_play(label, vesk, assets, display, rundir, scripts_dir, cache_home, pace, interval=0.05):
    if pace not in PACES:
        raise HarnessError(f"no pace {pace!r}: the paces are {', '.join(PACES)}")
    os.makedirs(rundir, exist_ok=True)
    data = f"{rundir}/data"
    os.makedirs(data, exist_ok=True)
    script = f"{rundir}/play.script"
    with open(script, "w", encoding="utf-8") as f:
        f.write(play_script(scripts_dir, pace))
    result = {"kind": "play", "program": label, "pace": pace}
    pacing = ["--real-time"] if pace == "player" else []
    with xserver(display) as env:
        env["XDG_CACHE_HOME"] = cache_home
        samples = []  # (seconds from launch, VmRSS kB)
        at_mark = {}
        lines = []
        t0 = time.monotonic()
        with open(f"{rundir}/stderr.txt", "w") as err:
            proc = subprocess.Popen([vesk, "--assets", assets, "--data", data, "--script", script] + pacing, env=env,
                                    stdout=subprocess.PIPE, stderr=err, text=True, bufsize=1)

        def read_output():
            for line in proc.stdout:
                if line.strip() == MARK and not at_mark:
                    # Stopped while read, so that the figures are of one moment.
                    os.kill(proc.pid, signal.SIGSTOP)
                    at_mark.update(memory(proc.pid), t=time.monotonic() - t0)
                    os.kill(proc.pid, signal.SIGCONT)
                lines.append(line)

        reader = threading.Thread(target=read_output)
        reader.start()
        peak = None
        try:
            while proc.poll() is None:
                rss = status_kb(proc.pid, "VmRSS")
                hwm = status_kb(proc.pid, "VmHWM")
                if rss is not None:
                    samples.append((time.monotonic() - t0, rss))
                    peak = hwm
                time.sleep(interval)
                if time.monotonic() - t0 > TIME_LIMIT_S[pace]:
                    raise HarnessError(f"the play took over {TIME_LIMIT_S[pace] // 60} minutes")
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            reader.join()
    with open(f"{rundir}/stdout.txt", "w") as f:
        f.writelines(lines)
    summary = [l.strip() for l in lines if l.startswith("script:")]
    result.update(exit=proc.returncode, script=summary[-1] if summary else None, samples=len(samples),
                  wall_s=round(samples[-1][0], 3) if samples else None, vmhwm_kb=peak)
    if proc.returncode != 0 or not at_mark:
        raise HarnessError(f"the play did not finish: exit {proc.returncode}, {result['script']}; see {rundir}/stderr.txt")
    result["mark_s"] = round(at_mark.pop("t"), 3)
    result.update({f"{k}_kb_at_end" if k != "Threads" else "threads_at_end": v for k, v in at_mark.items()})
    trailing = [rss for t, rss in samples if t > result["mark_s"]]
    result["trailing_samples"] = len(trailing)
    result["rss_kb_trailing_median"] = int(statistics.median(trailing)) if trailing else None
    result["rss_kb_last_sample"] = samples[-1][1] if samples else None
    result["rss_kb_max_sample"] = max(rss for _, rss in samples) if samples else None
    with open(f"{rundir}/rss.tsv", "w") as f:
        f.writelines(f"{t:.3f}\t{rss}\n" for t, rss in samples)
    return result
