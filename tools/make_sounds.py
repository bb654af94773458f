#!/usr/bin/env python3
"""Writes the games' sound clips as 16-bit mono WAV files: the story game's into
assets/Resources/Music, the fairy tale's into assets/Resources/Haylow/Sounds.

Every clip is made here from sine tones, simple envelopes and seeded noise, so the output is the
same on every run: run it again after changing a recipe and commit the script with its output.

    python3 tools/make_sounds.py [--out FOLDER] [--haylow-out FOLDER]
"""

import argparse
import math
import os
import random
import struct
import wave

RATE = 22050


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def envelope(i, count, attack, release):
    """Linear fade in over `attack` samples and out over `release` samples."""
    gain = 1.0
    if attack and i < attack:
        gain = i / attack
    if release and i > count - release:
        gain = min(gain, (count - i) / release)
    return gain


def tone(freq, seconds, volume=0.5, attack=0.01, release=0.05, harmonics=(1.0,)):
    count = int(seconds * RATE)
    a, r = int(attack * RATE), int(release * RATE)
    out = []
    for i in range(count):
        t = i / RATE
        value = sum(h * math.sin(2 * math.pi * freq * (k + 1) * t) for k, h in enumerate(harmonics))
        out.append(volume * value / sum(harmonics) * envelope(i, count, a, r))
    return out


def bell(freq, seconds, volume=0.5):
    """A struck tone: fast attack, exponential decay, a few inharmonic partials."""
    count = int(seconds * RATE)
    partials = ((1.0, 1.0), (2.76, 0.45), (5.4, 0.2))
    out = []
    for i in range(count):
        t = i / RATE
        decay = math.exp(-5.0 * t / seconds)
        value = sum(g * math.sin(2 * math.pi * freq * m * t) for m, g in partials)
        out.append(volume * decay * value / 1.65 * envelope(i, count, int(0.002 * RATE), 0))
    return out


def noise_burst(seconds, volume, rng, lowpass=0.5):
    """Noise with a quick decay; `lowpass` (0..1) smooths it toward a duller sound."""
    count = int(seconds * RATE)
    out, last = [], 0.0
    for i in range(count):
        last = last * lowpass + rng.uniform(-1, 1) * (1 - lowpass)
        out.append(volume * last * math.exp(-8.0 * i / count))
    return out


def mix(into, clip, at_seconds):
    start = int(at_seconds * RATE)
    if len(into) < start + len(clip):
        into.extend([0.0] * (start + len(clip) - len(into)))
    for i, v in enumerate(clip):
        into[start + i] += v
    return into


def melody(notes, beat, volume=0.35):
    """Notes as (frequency or None for a rest, beats)."""
    out = []
    for freq, beats in notes:
        length = beats * beat
        out += silence(length) if freq is None else tone(freq, length, volume, release=0.08, harmonics=(1.0, 0.3, 0.1))
    return out


# Equal-tempered pitches of the notes used below.
C4, D4, E4, F4, G4, A4, B4 = 261.63, 293.66, 329.63, 349.23, 392.00, 440.00, 493.88
C5, D5, E5, G5 = 523.25, 587.33, 659.26, 783.99
A3, Eb4, Ab4 = 220.00, 311.13, 415.30


def typing(rng):
    """About four seconds of keys: irregular short clicks."""
    out, t = silence(4.0), 0.05
    while t < 3.9:
        mix(out, noise_burst(0.025, rng.uniform(0.35, 0.6), rng, lowpass=0.2), t)
        t += rng.uniform(0.07, 0.16)
    return out[: int(4.0 * RATE)]


def opening():
    return melody([(C4, 1), (E4, 1), (G4, 1), (E4, 1), (F4, 1), (A4, 1), (G4, 2),
                   (E4, 1), (D4, 1), (C4, 2)], beat=0.3)


def page_turn(rng):
    return noise_burst(0.6, 0.4, rng, lowpass=0.85)


def click(rng):
    return mix(tone(880, 0.08, 0.3, attack=0.002, release=0.05), noise_burst(0.02, 0.2, rng, 0.3), 0)


def chime():
    return mix(bell(G5, 0.6, 0.35), bell(C5, 0.6, 0.25), 0.08)


def happy_ending():
    return melody([(C5, 1), (G4, 1), (E4, 1), (G4, 1), (C5, 2), (D5, 1), (E5, 3)], beat=0.3)


def sad_ending():
    return melody([(A4, 2), (Eb4, 1), (F4, 1), (E4, 2), (A3, 1), (Ab4, 1), (A3, 3)], beat=0.3)


def soft_click():
    """A round wooden tap: a low sine that drops in pitch, quickly gone."""
    count = int(0.09 * RATE)
    out = []
    for i in range(count):
        t = i / RATE
        freq = 620 - 2600 * t
        out.append(0.6 * math.sin(2 * math.pi * freq * t) * math.exp(-40 * t) * envelope(i, count, int(0.001 * RATE), 0))
    return out


def chest_open():
    """A rising run of bells and a sparkle on top, for the reward."""
    out = silence(1.6)
    for k, freq in enumerate((C5, E5, G5, 2 * C5)):
        mix(out, bell(freq, 0.9, 0.3), 0.09 * k)
    for k in range(6):
        mix(out, bell(2 * E5 + 90 * k, 0.25, 0.08), 0.45 + 0.07 * k)
    return out


def music_box():
    """A gentle music-box tune that loops: bells over a soft low note every bar."""
    beat = 0.4
    notes = [E5, D5, C5, D5, E5, E5, E5, None, D5, D5, E5, D5, C5, None, G4, None,
             E5, G5, E5, D5, C5, D5, E5, C5, D5, D5, C5, None, C5, None, None, None]
    length = beat * len(notes)
    out = silence(length)
    for k, freq in enumerate(notes):
        if freq is not None:
            mix(out, bell(freq, 1.2, 0.22), k * beat)
    for bar, low in enumerate((C4, G4 / 2, A3, G4 / 2, C4, G4 / 2, F4 / 2, C4)):
        mix(out, tone(low, beat * 3.5, 0.12, attack=0.05, release=0.6), bar * beat * 4)
    # The tails that ring past the end come round to the start, so the loop has no seam.
    count = int(length * RATE)
    for i in range(count, len(out)):
        out[i - count] += out[i]
    return out[:count]


def write(folder, name, samples):
    path = os.path.join(folder, name + ".wav")
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = min(1.0, 0.95 / peak)
    frames = b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)
    print(f"{path}: {len(samples) / RATE:.2f} s")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "assets", "Resources", "Music")))
    parser.add_argument("--haylow-out",
                        default=os.path.normpath(os.path.join(here, "..", "assets", "Resources", "Haylow", "Sounds")))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(7)
    clips = {
        "敲键盘": typing(rng),
        "开场": opening(),
        "翻页": page_turn(rng),
        "按钮": click(rng),
        "铃铛": chime(),
        "结局-好": happy_ending(),
        "结局-坏": sad_ending(),
    }
    for name, samples in clips.items():
        write(args.out, name, samples)

    os.makedirs(args.haylow_out, exist_ok=True)
    haylow = {
        "点击": soft_click(),
        "宝箱打开": chest_open(),
        "森林小曲": music_box(),
    }
    for name, samples in haylow.items():
        write(args.haylow_out, name, samples)


if __name__ == "__main__":
    main()
