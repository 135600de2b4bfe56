#!/usr/bin/env python3
"""Generates the game's sound effects and music loops into assets/sounds.

Everything is synthesised from sine waves and seeded noise, so running it again
gives the same files. Usage: tools/make_sounds.py [OUTPUT_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples))


def envelope(i, n, attack=0.005, release=0.05):
    t = i / RATE
    length = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(freq, seconds, level=0.6, attack=0.005, release=0.05, harmonics=(1.0,)):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(h * math.sin(2 * math.pi * freq * (k + 1) * t) for k, h in enumerate(harmonics))
        out.append(level * v / sum(harmonics) * envelope(i, n, attack, release))
    return out


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def lowpass(samples, amount):
    out, y = [], 0.0
    for s in samples:
        y += amount * (s - y)
        out.append(y)
    return out


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def seamless(samples, fade_seconds=0.05):
    """Cross-fades the tail into the head so the clip loops without a click."""
    fade = int(fade_seconds * RATE)
    body = samples[:-fade]
    tail = samples[-fade:]
    for i in range(fade):
        w = i / fade
        body[i] = body[i] * w + tail[i] * (1 - w)
    return body


def engine_loop():
    # A 55 Hz buzz (whole cycles in one second) with a throb; the game raises its pitch with speed.
    n = RATE
    out = []
    for i in range(n):
        t = i / RATE
        buzz = sum(math.sin(2 * math.pi * 55 * k * t) / k for k in range(1, 9))
        throb = 0.8 + 0.2 * math.sin(2 * math.pi * 11 * t)
        out.append(buzz * throb)
    return normalise(out, 0.7)


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def nitro_loop(rng):
    hiss = lowpass(noise(1.05, rng), 0.35)
    return normalise(seamless(hiss), 0.5)


def skid_loop(rng):
    n = int(1.05 * RATE)
    rough = lowpass(noise(1.05, rng), 0.5)
    out = []
    for i in range(n):
        t = i / RATE
        squeal = math.sin(2 * math.pi * (1700 * t + 15 * math.sin(2 * math.pi * 6 * t)))
        out.append(0.6 * squeal + 0.4 * rough[i])
    return normalise(seamless(out), 0.5)


def crash(rng, seconds, smooth):
    n = int(seconds * RATE)
    burst = lowpass(noise(seconds, rng), smooth)
    thump = [math.sin(2 * math.pi * 60 * i / RATE) for i in range(n)]
    out = [(0.7 * burst[i] + 0.5 * thump[i]) * math.exp(-6 * i / n) for i in range(n)]
    return normalise(out, 0.9)


NOTE = {"C4": 261.63, "E4": 329.63, "G4": 392.00, "A4": 440.00, "C5": 523.25, "E5": 659.25, "G5": 783.99,
        "D4": 293.66, "F4": 349.23, "B3": 246.94, "A3": 220.00, "G3": 196.00, "E3": 164.81, "C3": 130.81,
        "F3": 174.61, "D3": 146.83}


def music(bass, lead, beats, seconds_per_beat=0.5):
    """One voice of bass and one of lead, a note per beat, looping over the whole pattern."""
    n = int(beats * seconds_per_beat * RATE)
    out = [0.0] * n
    beat = int(seconds_per_beat * RATE)
    for index in range(beats):
        for notes, level, harmonics in ((bass, 0.35, (1.0, 0.5, 0.25)), (lead, 0.25, (1.0, 0.3))):
            name = notes[index % len(notes)]
            if name is None:
                continue
            part = tone(NOTE[name], seconds_per_beat * 0.9, level, 0.01, 0.08, harmonics)
            start = index * beat
            for i, s in enumerate(part):
                if start + i < n:
                    out[start + i] += s
    return out


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(20240611)
    sounds = {
        "countdown": tone(660, 0.3, 0.7, harmonics=(1.0, 0.3)),
        "start": tone(1320, 0.7, 0.7, release=0.3, harmonics=(1.0, 0.3)),
        "checkpoint": concat(tone(880, 0.12, 0.6), tone(1320, 0.28, 0.6, release=0.2)),
        "Button": tone(1000, 0.06, 0.5, attack=0.001, release=0.04),
        "engine": engine_loop(),
        "nitro": nitro_loop(rng),
        "skid": skid_loop(rng),
        "crash1": crash(rng, 0.6, 0.4),
        "crash2": crash(rng, 0.8, 0.2),
        "win": concat(*(tone(NOTE[n], 0.25, 0.6, harmonics=(1.0, 0.4)) for n in ("C4", "E4", "G4")),
                      tone(NOTE["C5"], 0.6, 0.6, release=0.4, harmonics=(1.0, 0.4))),
        "fail": concat(*(tone(NOTE[n], 0.3, 0.6, harmonics=(1.0, 0.5)) for n in ("G4", "E4", "C4")),
                       tone(NOTE["G3"], 0.5, 0.6, release=0.4, harmonics=(1.0, 0.5))),
        "race_music": music(["C3", "C3", "G3", "G3", "A3", "A3", "F3", "G3"] * 2,
                            ["E4", "G4", "C5", None, "E4", "A4", "C5", "G4", "F4", "A4", "C5", None,
                             "D4", "G4", "B3", "G4"], 16),
        "title_music": music(["A3", "E3", "F3", "C3", "A3", "E3", "D3", "E3"],
                             ["C5", None, "A4", None, "C5", "E5", "D4", None], 16, 0.5),
    }
    for name, samples in sounds.items():
        write(os.path.join(out_dir, name + ".wav"), samples)
        print(f"{name}.wav  {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
