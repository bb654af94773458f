"""What every window measurement shares: a fresh X server of its own, the environment the programs
run in, and reading a process's memory and CPU time from /proc."""
import contextlib
import json
import os
import signal
import subprocess
import time

# The size of the screen every program is measured on; the clicks' points assume it.
SCREEN = "1280x720x24"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class HarnessError(Exception):
    """A measurement that could not be made; the driver records it and goes on with the next."""


def display_free(display):
    # Where every X server keeps its lock and socket while it runs.
    number = display.lstrip(":").split(".")[0]
    return not os.path.exists(f"/tmp/.X{number}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{number}")


def program_env(display, extra=None):
    """The environment of a measured program: our display, no Wayland, sound to nowhere (the
    machines have no sound device, and probing for one would only add noise)."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
    env.pop("WAYLAND_DISPLAY", None)
    env.update(extra or {})
    return env


def quiet(args, env, timeout=60):
    return subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=timeout)


def watch(args, env):
    """Runs xwatch and returns the JSON object it prints."""
    r = quiet(args, env, timeout=120)
    try:
        return json.loads(r.stdout)
    except ValueError:
        raise HarnessError(f"xwatch {args[1]} ended without a figure (exit {r.returncode})") from None


@contextlib.contextmanager
def xserver(display):
    """A fresh Xvfb on DISPLAY for one measurement, so that no program finds another's windows,
    fonts or pictures already on the server. Yields the environment to run programs in."""
    if not display_free(display):
        raise HarnessError(f"display {display} is in use (another X server holds its lock); pick another with --display")
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", SCREEN, "-br", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = program_env(display)
    try:
        deadline = time.monotonic() + 10
        while quiet(["xdpyinfo"], env).returncode != 0:
            if xvfb.poll() is not None or time.monotonic() > deadline:
                raise HarnessError(f"Xvfb did not start on {display}")
            time.sleep(0.02)
        yield env
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()
        # The next measurement starts its server on the same number once this one's lock is gone.
        deadline = time.monotonic() + 5
        while not display_free(display) and time.monotonic() < deadline:
            time.sleep(0.05)


def status_kb(pid, key):
    """A field of /proc/PID/status in kB (VmRSS, VmHWM, RssAnon, ...), or None once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except (FileNotFoundError, ProcessLookupError):
        return None
    return None


def memory(pid):
    """The resident-memory fields of a process, in kB."""
    return {key: status_kb(pid, key) for key in ("VmRSS", "VmHWM", "RssAnon", "RssFile", "RssShmem", "Threads")}


def cpu_seconds(pid):
    """utime + stime of the whole process, exited threads included."""
    with open(f"/proc/{pid}/stat") as f:
        s = f.read()
    fields = s[s.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def stop(proc, result):
    """Asks the program to quit as a window manager would, and kills it if it has not within 10 s."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            result["needed_sigkill"] = True
    result["exit"] = proc.returncode


def to_png(ppm, png):
    """Converts a saved frame for looking at and counts its colours; the PPM goes."""
    subprocess.run(["convert", ppm, png], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    colours = subprocess.run(["convert", png, "-format", "%k", "info:"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True).stdout.strip()
    if os.path.exists(png):
        os.unlink(ppm)
    return int(colours) if colours.isdigit() else None


def screenshot(env, png):
    quiet(["import", "-silent", "-window", "root", png], env)
