#!/usr/bin/env python3
"""Generates the vehicles' sound effects into assets/sounds (the music and the interface
sounds come from tools/make_music.py).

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

# The mix: six racers' engines and skids, the music and a one-shot sound together stay below
# full scale. The engines are the bed under everything, so they are the quietest.
ENGINE_PEAK = 0.225
SKID_SCALE = 0.4  # of each ground's own level
NITRO_PEAK = 0.3
CRASH_PEAK = 0.54


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples))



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
    return normalise(out, ENGINE_PEAK)


def noise(seconds, rng):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * RATE))]


def nitro_loop(rng):
    hiss = lowpass(noise(1.05, rng), 0.35)
    return normalise(seamless(hiss), NITRO_PEAK)


def skid_loop(rng):
    n = int(1.05 * RATE)
    rough = lowpass(noise(1.05, rng), 0.5)
    out = []
    for i in range(n):
        t = i / RATE
        squeal = math.sin(2 * math.pi * (1700 * t + 15 * math.sin(2 * math.pi * 6 * t)))
        out.append(0.6 * squeal + 0.4 * rough[i])
    return normalise(seamless(out), 0.5 * SKID_SCALE)


def crash(rng, seconds, smooth):
    n = int(seconds * RATE)
    burst = lowpass(noise(seconds, rng), smooth)
    thump = [math.sin(2 * math.pi * 60 * i / RATE) for i in range(n)]
    out = [(0.7 * burst[i] + 0.5 * thump[i]) * math.exp(-6 * i / n) for i in range(n)]
    return normalise(out, CRASH_PEAK)





def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    rng = random.Random(20240611)
    sounds = {
        "engine": engine_loop(),
        "nitro": nitro_loop(rng),
        "skid": skid_loop(rng),
        "crash1": crash(rng, 0.6, 0.4),
        "crash2": crash(rng, 0.8, 0.2),
    }
    for name, samples in sounds.items():
        write(os.path.join(out_dir, name + ".wav"), samples)
        print(f"{name}.wav  {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
