#!/usr/bin/env python3
"""Composes the title and race music and the game's interface sounds into assets/sounds.

    tools/make_music.py [OUTPUT_DIR]

Writes title_music, race_music (seamless loops), countdown, start, checkpoint, Button,
win and fail. Small synthesised instruments (plucked lead, soft pad, bass, kick, snare,
hi-hat) play fixed patterns, so running it again gives the same files. Standard library only.
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
A4 = 440.0
NOTE_INDEX = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3, "G": -2, "G#": -1, "A": 0,
              "A#": 1, "B": 2}


def freq(name):
    """'A4', 'C#5' -> Hz."""
    pitch, octave = name[:-1], int(name[-1])
    return A4 * 2 ** ((NOTE_INDEX[pitch] + 12 * (octave - 4)) / 12)


def write(path, samples, level):
    """16-bit mono with the loudest sample at `level` of full scale."""
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = level / peak
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples))


def adsr(i, n, attack, decay, sustain, release):
    t, length = i / RATE, n / RATE
    if t < attack:
        level = t / attack
    elif t < attack + decay:
        level = 1 - (1 - sustain) * (t - attack) / decay
    else:
        level = sustain
    if t > length - release:
        level *= max(0.0, (length - t) / release)
    return level


def voice(f, seconds, harmonics, attack=0.005, decay=0.2, sustain=0.5, release=0.1, vibrato=0.0, bright=1.0):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        wobble = 1 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t * 3)
        phase += 2 * math.pi * f * wobble / RATE
        # Higher harmonics fade faster, as on a plucked string.
        v = sum(h * math.sin(k * phase) * math.exp(-t * (k - 1) * 3 / bright) for k, h in enumerate(harmonics, 1))
        out.append(v * adsr(i, n, attack, decay, sustain, release))
    return out


def lead(name, seconds):
    return voice(freq(name), seconds, (1.0, 0.5, 0.33, 0.22, 0.12), 0.004, 0.25, 0.35, 0.08, vibrato=0.004)


def bell(name, seconds):
    return voice(freq(name), seconds, (1.0, 0.0, 0.4, 0.0, 0.2, 0.0, 0.1), 0.002, 0.5, 0.0, 0.2, bright=0.6)


def pad(names, seconds):
    parts = [voice(freq(n) * d, seconds, (1.0, 0.3, 0.1), 0.35, 0.5, 0.8, 0.5)
             for n in names for d in (0.997, 1.003)]
    return [sum(p[i] for p in parts) / len(parts) for i in range(len(parts[0]))]


def bass(name, seconds):
    return voice(freq(name), seconds, (1.0, 0.6, 0.2), 0.005, 0.15, 0.6, 0.05)


def kick():
    n = int(0.35 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (45 + 90 * math.exp(-t * 30)) / RATE
        out.append(math.sin(phase) * math.exp(-t * 9))
    return out


def snare(rng):
    n = int(0.22 * RATE)
    out, last = [], 0.0
    for i in range(n):
        t = i / RATE
        white = rng.uniform(-1, 1)
        bright = white - last  # a first difference: the hiss without the rumble
        last = white
        out.append((0.55 * bright + 0.45 * math.sin(2 * math.pi * 190 * t)) * math.exp(-t * 18))
    return out


def hat(rng, seconds=0.05):
    n = int(seconds * RATE)
    out, last = [], 0.0
    for i in range(n):
        white = rng.uniform(-1, 1)
        out.append((white - last) * 0.5 * math.exp(-i / RATE * 60))
        last = white
    return out


class Track:
    """A mix of parts placed on a beat grid; a loop wraps its tails round to the start."""

    def __init__(self, bpm, beats, loop=True):
        self.beat = 60.0 / bpm
        self.n = int(round(beats * self.beat * RATE))
        self.loop = loop
        self.mix = [0.0] * (self.n if loop else self.n + 4 * RATE)

    def add(self, at_beat, samples, level):
        start = int(round(at_beat * self.beat * RATE))
        size = len(self.mix)
        for i, s in enumerate(samples):
            j = start + i
            if self.loop:
                j %= size
            elif j >= size:
                break
            self.mix[j] += s * level

    def echo(self, delay_beats, feedback, wet):
        d = int(delay_beats * self.beat * RATE)
        dry = list(self.mix)
        size = len(dry)
        for _ in range(3):  # a few rounds make the loop's echo wrap round as well
            wetbuf = [0.0] * size
            for i in range(size):
                wetbuf[i] = dry[i - d] if self.loop or i >= d else 0.0
            dry = [dry[i] + wetbuf[i] * feedback for i in range(size)]
        self.mix = [self.mix[i] + (dry[i] - self.mix[i]) * wet for i in range(size)]

    def samples(self):
        out = self.mix if self.loop else trim(self.mix)
        return soften(out)


def trim(samples, floor=1e-4):
    end = len(samples)
    while end > 0 and abs(samples[end - 1]) < floor:
        end -= 1
    return samples[:end + int(0.02 * RATE)]


def soften(samples, amount=0.6):
    """A gentle low-pass that takes the edge off the synthesised highs."""
    out, y = [], samples[-1] * 0 if samples else 0.0
    for s in samples:
        y += amount * (s - y)
        out.append(y)
    return out


def race_music(rng):
    # 140 beats a minute in A minor: Am F C G, twice, with a driving beat.
    t = Track(140, 32)
    chords = [("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]), ("C3", ["C4", "E4", "G4"]),
              ("G2", ["G3", "B3", "D4"])]
    melody = ["E5", "C5", "A4", "C5", "E5", "F5", "E5", "C5",
              "F5", "C5", "A4", "C5", "F5", "A5", "G5", "F5",
              "E5", "G5", "C5", "G5", "E5", "D5", "C5", "D5",
              "D5", "B4", "G4", "B4", "D5", "E5", "D5", "B4"]
    for bar in range(8):
        root, chord = chords[bar % 4]
        b0 = bar * 4
        t.add(b0, pad(chord, 4 * t.beat), 0.16)
        for k in range(8):
            t.add(b0 + k * 0.5, bass(root, 0.45 * t.beat), 0.32)
        for k in range(4):
            t.add(b0 + k, kick(), 0.55 if k % 2 == 0 else 0.4)
        for k in (1, 3):
            t.add(b0 + k, snare(rng), 0.35)
        for k in range(8):
            t.add(b0 + k * 0.5, hat(rng), 0.16 if k % 2 else 0.1)
        phrase = melody[(bar % 4) * 8:(bar % 4) * 8 + 8]
        for k, note in enumerate(phrase):
            if bar >= 4 or k % 2 == 0:  # the second half answers with every note
                t.add(b0 + k * 0.5, lead(note, 0.45 * t.beat), 0.22)
    t.echo(0.75, 0.3, 0.25)
    return t.samples()


def title_music(rng):
    # 96 beats a minute in C major: C Am F G, a soft pad, a bell arpeggio and a light pulse.
    t = Track(96, 32)
    chords = [("C3", ["C4", "E4", "G4"]), ("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]),
              ("G2", ["G3", "B3", "D4"])]
    arps = [["C5", "G4", "E5", "G4"], ["A4", "E4", "C5", "E4"], ["F4", "C5", "A4", "C5"], ["G4", "D5", "B4", "D5"]]
    tune = [["E5", None, "G5", "E5"], ["C5", None, "E5", None], ["F5", "E5", "C5", None], ["D5", None, "B4", None]]
    for bar in range(8):
        root, chord = chords[bar % 4]
        b0 = bar * 4
        t.add(b0, pad(chord, 4 * t.beat + 0.3), 0.22)
        t.add(b0, bass(root, 1.8 * t.beat), 0.3)
        t.add(b0 + 2, bass(root, 1.8 * t.beat), 0.24)
        t.add(b0, kick(), 0.3)
        t.add(b0 + 2.5, kick(), 0.18)
        for k in range(8):
            t.add(b0 + k * 0.5, bell(arps[bar % 4][k % 4], 0.9 * t.beat), 0.1)
        if bar >= 4:
            for k, note in enumerate(tune[bar % 4]):
                if note:
                    t.add(b0 + k, lead(note, 0.9 * t.beat), 0.18)
        for k in (1, 3):
            t.add(b0 + k + 0.5, hat(rng, 0.03), 0.07)
    t.echo(0.5, 0.35, 0.3)
    return t.samples()


def jingle(notes, chord, bpm, rng, bright=True):
    t = Track(bpm, 6, loop=False)
    ring = 1.0 if bright else 0.8
    for k, note in enumerate(notes):
        t.add(k * 0.5, (bell if bright else lead)(note, 0.6), 0.35)
    t.add(len(notes) * 0.5, pad(chord, ring), 0.4)
    t.add(len(notes) * 0.5, (bell if bright else lead)(notes[-1], ring), 0.3)
    if bright:
        t.add(len(notes) * 0.5, kick(), 0.3)
        t.add(len(notes) * 0.5, hat(rng, 0.2), 0.2)
    t.echo(0.5, 0.2, 0.15)
    return t.samples()


def beep(name, seconds, level=1.0):
    t = Track(120, 4, loop=False)
    t.add(0, voice(freq(name), seconds, (1.0, 0.0, 0.25, 0.0, 0.1), 0.003, seconds * 0.5, 0.4, seconds * 0.4), level)
    return t.samples()


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(7)
    sounds = {
        "countdown": beep("A5", 0.28),
        "start": [a + b for a, b in zip(beep("A6", 0.8), beep("E6", 0.8, 0.6))],
        "checkpoint": jingle(["E6", "B6"], ["E5", "B5"], 360, rng),
        "Button": beep("E6", 0.07, 0.7),
        "win": jingle(["C5", "E5", "G5", "C6"], ["C5", "E5", "G5"], 300, rng),
        "fail": jingle(["A4", "F4", "D4", "A3"], ["D4", "F4", "A4"], 200, rng, bright=False),
        "title_music": title_music(rng),
        "race_music": race_music(rng),
    }
    for name, samples in sounds.items():
        # The music sits under the effects and leaves them room; both leave room for the engines
        # (see make_sounds.py).
        write(os.path.join(out_dir, name + ".wav"), samples, 0.44 if name.endswith("music") else 0.51)
        print(f"{name}.wav  {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
