#!/usr/bin/env python3
"""Generates the vehicles' sounds into assets/sounds: engine loops for the bikes and
the cars, a third crash, and a skid loop for each ground kind.

Built from firing pulses, tones and seeded noise with the helpers of make_sounds.py,
so running it again gives the same files. Usage: tools/make_vehicle_sounds.py [OUTPUT_DIR]
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))
from make_sounds import CRASH_PEAK, ENGINE_PEAK, RATE, SKID_SCALE, lowpass, noise, normalise, seamless, write  # noqa: E402


def engine(firing_hz, rasp, seconds=1.0, seed=1):
    """Cylinder firings as short decaying pulses, a whole number of them per loop, with
    exhaust rasp between them. The game raises the pitch with the revs."""
    rng = random.Random(seed)
    n = int(seconds * RATE)
    period = RATE / firing_hz
    # The rasp repeats with the loop: noise a little longer than the loop, its tail faded into its head.
    grit = seamless(lowpass(noise(seconds + 0.05, rng), 0.3))
    out = []
    for i in range(n):
        phase = (i % period) / period
        pulse = math.exp(-7 * phase) * math.sin(2 * math.pi * 3 * phase)
        body = math.sin(2 * math.pi * firing_hz * 0.5 * i / RATE)
        out.append(pulse + 0.35 * body + rasp * grit[i] * (0.4 + math.exp(-4 * phase)))
    return normalise(lowpass(out, 0.6), ENGINE_PEAK)


def scrape_crash(rng, seconds):
    n = int(seconds * RATE)
    hit = lowpass(noise(seconds, rng), 0.25)
    out = []
    for i in range(n):
        t = i / RATE
        ring = math.sin(2 * math.pi * 420 * t) * math.exp(-9 * t) + 0.6 * math.sin(2 * math.pi * 1130 * t) * math.exp(-14 * t)
        scrape = (rng.uniform(-1, 1) * 0.5) * math.exp(-3 * t) if t > 0.05 else 0
        thump = math.sin(2 * math.pi * 70 * t) * math.exp(-18 * t)
        out.append(0.8 * hit[i] * math.exp(-8 * t) + 0.5 * ring + scrape + thump)
    return normalise(out, CRASH_PEAK)


def squeal(rng, seconds, pitch, wobble, rough):
    n = int(seconds * RATE)
    grit = lowpass(noise(seconds, rng), 0.5)
    out = []
    for i in range(n):
        t = i / RATE
        tone = math.sin(2 * math.pi * (pitch * t + wobble * math.sin(2 * math.pi * 7 * t) / 7))
        out.append((1 - rough) * tone + rough * grit[i])
    return normalise(seamless(out), 0.5 * SKID_SCALE)


def kerb_rumble(rng, seconds):
    """Tyre over the kerb's ridges: a 24 Hz drumming under a low squeal."""
    n = int(seconds * RATE)
    grit = lowpass(noise(seconds, rng), 0.2)
    out = []
    for i in range(n):
        t = i / RATE
        drum = max(0.0, math.sin(2 * math.pi * 24 * t)) ** 3
        out.append(0.7 * drum * (0.6 + 0.4 * grit[i]) + 0.25 * math.sin(2 * math.pi * 900 * t))
    return normalise(seamless(out), 0.55 * SKID_SCALE)


def grass_swish(rng, seconds):
    """A soft rush of torn grass: low-passed noise that swells and settles."""
    n = int(seconds * RATE)
    rush = lowpass(noise(seconds, rng), 0.08)
    out = [rush[i] * (0.7 + 0.3 * math.sin(2 * math.pi * 3 * i / RATE)) for i in range(n)]
    return normalise(seamless(out), 0.45 * SKID_SCALE)


def gravel_crunch(rng, seconds):
    """Stones flicked by the tyre: a bed of grit with sharp clicks scattered through it."""
    n = int(seconds * RATE)
    bed = lowpass(noise(seconds, rng), 0.4)
    out = [0.35 * s for s in bed]
    for _ in range(int(seconds * 180)):
        at = rng.randrange(n)
        size = rng.uniform(0.3, 1.0)
        for k in range(min(120, n - at)):
            out[at + k] += size * rng.uniform(-1, 1) * math.exp(-k / 18)
    return normalise(seamless(out), 0.55 * SKID_SCALE)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(31337)
    sounds = {
        "engine_bike": engine(90, 0.45, seed=2),
        "engine_high": engine(120, 0.6, seed=3),
        "engine_car": engine(50, 0.25, seed=4),
        "crash3": scrape_crash(rng, 0.9),
        "skid_asphalt": squeal(rng, 1.05, 1500, 40, 0.3),
        "skid_kerb": kerb_rumble(rng, 1.05),
        "skid_grass": grass_swish(rng, 1.05),
        "skid_gravel": gravel_crunch(rng, 1.05),
    }
    for name, samples in sounds.items():
        write(os.path.join(out_dir, name + ".wav"), samples)
        print(f"{name}.wav  {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
