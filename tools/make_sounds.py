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
D3, F3, Bb3, C6, F5 = 146.83, 174.61, 233.08, 1046.50, 698.46


def typing(rng):
    """About four seconds of keys: irregular short clicks."""
    out, t = silence(4.0), 0.05
    while t < 3.9:
        mix(out, noise_burst(0.025, rng.uniform(0.35, 0.6), rng, lowpass=0.2), t)
        t += rng.uniform(0.07, 0.16)
    return out[: int(4.0 * RATE)]


def pluck(freq, seconds, volume=0.4):
    """A soft plucked string: the upper partials die away faster than the note."""
    count = int(seconds * RATE)
    a, r = int(0.004 * RATE), int(0.05 * RATE)
    out = []
    for i in range(count):
        t = i / RATE
        value = (math.sin(2 * math.pi * freq * t)
                 + 0.35 * math.sin(4 * math.pi * freq * t) * math.exp(-6.0 * t)
                 + 0.12 * math.sin(6 * math.pi * freq * t) * math.exp(-9.0 * t))
        out.append(volume * math.exp(-4.0 * t) * value / 1.47 * envelope(i, count, a, r))
    return out


def pad(freq, seconds, volume=0.12):
    """A held low note with its fifth, slow to rise and to fade, under a melody."""
    return tone(freq, seconds, volume, attack=0.25, release=0.6, harmonics=(1.0, 0.0, 0.35))


def opening():
    """A lullaby in F for the choice of character: plucked melody over a soft bass."""
    beat = 0.36
    notes = [A4, C5, D5, C5, A4, G4, F4, None, G4, A4, C5, A4, G4, E4, F4, None]
    out = silence(beat * len(notes) + 1.0)
    for k, freq in enumerate(notes):
        if freq is not None:
            mix(out, pluck(freq, 1.0, 0.32), k * beat)
    for bar, low in enumerate((F3, Bb3, C4 / 2, F3)):
        mix(out, pad(low, beat * 4 + (0.8 if bar == 3 else 0.2)), bar * beat * 4)
    return out


def page_turn(rng):
    return noise_burst(0.6, 0.4, rng, lowpass=0.85)


def click(rng):
    return mix(tone(880, 0.08, 0.3, attack=0.002, release=0.05), noise_burst(0.02, 0.2, rng, 0.3), 0)


def chime():
    return mix(bell(G5, 0.6, 0.35), bell(C5, 0.6, 0.25), 0.08)


def wind(rng):
    """Three seconds of gusts: twice-smoothed noise that swells and dies twice."""
    count = int(3.0 * RATE)
    out, low, lower = [], 0.0, 0.0
    for i in range(count):
        t = i / RATE
        low = low * 0.96 + rng.uniform(-1, 1) * 0.04
        lower = lower * 0.9 + low * 0.1
        swell = 0.25 + 0.75 * math.sin(math.pi * t / 1.5) ** 2
        out.append(2.2 * lower * swell * envelope(i, count, int(0.3 * RATE), int(0.6 * RATE)))
    return out


def rain(rng):
    """Three seconds of rain: a soft hiss with drops falling on it at random."""
    count = int(3.0 * RATE)
    out, last = [], 0.0
    for i in range(count):
        last = last * 0.7 + rng.uniform(-1, 1) * 0.3
        out.append(0.12 * last * envelope(i, count, int(0.4 * RATE), int(0.6 * RATE)))
    t = 0.05
    while t < 2.85:
        mix(out, noise_burst(0.018, rng.uniform(0.08, 0.25), rng, lowpass=0.1), t)
        t += rng.uniform(0.01, 0.05)
    return out[:count]


def rustle(rng):
    """A paper bag shaken four times."""
    out = silence(0.55)
    for k in range(4):
        mix(out, noise_burst(0.09, 0.35, rng, lowpass=0.05), 0.12 * k + rng.uniform(0, 0.02))
    return out[: int(0.55 * RATE)]


def meow():
    """A small cat's call: the pitch rises and falls while the sound opens and closes."""
    seconds = 0.7
    count = int(seconds * RATE)
    out, phase = [], 0.0
    for i in range(count):
        t = i / RATE
        rise = min(1.0, t / 0.25)
        freq = 520 + 240 * math.sin(math.pi * rise / 2) - 300 * max(0.0, t - 0.25) / 0.45
        freq *= 1 + 0.012 * math.sin(2 * math.pi * 6 * t)
        phase += 2 * math.pi * freq / RATE
        # Bright in the middle ("a"), dull at the ends ("m", "ow").
        bright = math.sin(math.pi * t / seconds)
        value = sum((bright ** (k - 1)) * math.sin(k * phase) / k for k in range(1, 6))
        out.append(0.3 * value * envelope(i, count, int(0.05 * RATE), int(0.25 * RATE)))
    return out


def woof(rng):
    """Two soft barks of a big old dog: a low buzz that drops, with a breath of noise."""
    out = silence(0.6)
    for start in (0.0, 0.24):
        count = int(0.17 * RATE)
        bark, phase = [], 0.0
        for i in range(count):
            t = i / RATE
            freq = 300 - 650 * t
            phase += 2 * math.pi * freq / RATE
            value = sum(math.sin(k * phase) / k for k in range(1, 9))
            bark.append(0.35 * value * math.exp(-9.0 * t) * envelope(i, count, int(0.008 * RATE), int(0.04 * RATE)))
        mix(out, bark, start)
        mix(out, noise_burst(0.08, 0.15, rng, lowpass=0.6), start)
    return out


# The endings' music is stopped 1.5 seconds after it starts, so each ending is a short phrase
# that has said everything by then. It rings on for three seconds all the same: a reward video
# holds the game's clock, and with it the stop, while the sound plays on.
def happy_ending():
    """A rising run of bells that lands on a bright chord."""
    out = silence(3.0)
    for k, freq in enumerate((C5, E5, G5, C6)):
        mix(out, bell(freq, 2.6 - 0.12 * k, 0.3), 0.12 * k)
    mix(out, pad(C4, 2.6, 0.1), 0.36)
    return out[: int(3.0 * RATE)]


def warm_ending():
    """A slow plucked F major seventh over a held low F."""
    out = silence(3.0)
    for k, freq in enumerate((F4, A4, C5, E5)):
        mix(out, pluck(freq, 2.8 - 0.15 * k, 0.3), 0.16 * k)
    mix(out, pad(F3, 2.9, 0.12), 0)
    return out[: int(3.0 * RATE)]


def sad_ending():
    """Three plucked notes falling to D minor, the last one held."""
    out = silence(3.0)
    for k, freq in enumerate((A4, F4, D4)):
        mix(out, pluck(freq, 2.8 - 0.3 * k, 0.32), 0.3 * k)
    mix(out, pad(D3, 2.9, 0.12), 0)
    return out[: int(3.0 * RATE)]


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
        "结局-温暖": warm_ending(),
        "风声": wind(rng),
        "雨声": rain(rng),
        "沙沙": rustle(rng),
        "喵": meow(),
        "汪": woof(rng),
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
