#!/usr/bin/env python3
"""Draws the garage's sprites into their own atlas (assets/sprites/garage.png and .json).

    tools/make_garage_sprites.py assets/tracks assets/sprites

One preview picture per track file ("track_NAME": the track seen from above, its road
drawn from the centre line, the start marked), the lock mark shown over a vehicle or
track that is not yet the player's, and the title's garage button. Only the standard library is used.
"""
import json
import math
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_sprite_atlas import write_atlas  # noqa: E402

PREVIEW = (384, 216)
SAMPLES = 3  # per axis, for smooth edges
GROUND = {"grass": (58, 104, 54), "dirt": (118, 92, 60), "sand": (176, 156, 108)}
TRACKS = ["Harbour", "Twisty", "Fast", "Hills"]


def blend(pixels, w, x, y, colour, alpha):
    i = (y * w + x) * 4
    for c in range(3):
        pixels[i + c] = int(pixels[i + c] * (1 - alpha) + colour[c] * alpha + 0.5)
    pixels[i + 3] = max(pixels[i + 3], int(alpha * 255 + 0.5))


def stamp_line(coverage, cw, ch, points, radius):
    """Marks every sample point within radius of the polyline (closed) in a coverage grid."""
    r2 = radius * radius
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        length = math.hypot(bx - ax, by - ay)
        steps = max(1, int(length / (radius * 0.5)))
        for s in range(steps + 1):
            t = s / steps
            px, py = ax + (bx - ax) * t, ay + (by - ay) * t
            for y in range(max(0, int(py - radius)), min(ch, int(py + radius) + 2)):
                for x in range(max(0, int(px - radius)), min(cw, int(px + radius) + 2)):
                    if (x + 0.5 - px) ** 2 + (y + 0.5 - py) ** 2 <= r2:
                        coverage[y * cw + x] = 1


def paint(pixels, w, h, coverage, colour):
    cw = w * SAMPLES
    for y in range(h):
        for x in range(w):
            hit = 0
            for sy in range(SAMPLES):
                row = (y * SAMPLES + sy) * cw + x * SAMPLES
                hit += sum(coverage[row:row + SAMPLES])
            if hit:
                blend(pixels, w, x, y, colour, hit / (SAMPLES * SAMPLES))


def preview(track):
    w, h = PREVIEW
    ground = GROUND.get(track.get("ground", "grass"), GROUND["grass"])
    pixels = bytearray(w * h * 4)
    for y in range(h):
        shade = 1.0 - 0.25 * y / h
        for x in range(w):
            i = (y * w + x) * 4
            pixels[i:i + 4] = bytes([int(ground[0] * shade), int(ground[1] * shade), int(ground[2] * shade), 255])
    xs = [p[0] for p in track["points"]]
    zs = [p[1] for p in track["points"]]
    margin = 22
    scale = min((w - 2 * margin) / max(1e-6, max(xs) - min(xs)), (h - 2 * margin) / max(1e-6, max(zs) - min(zs)))
    ox = (w - (max(xs) - min(xs)) * scale) / 2
    oy = (h - (max(zs) - min(zs)) * scale) / 2
    # Seen from above with x to the right and forward (z) up the picture.
    line = [((x - min(xs)) * scale + ox, h - ((z - min(zs)) * scale + oy)) for x, z in zip(xs, zs)]
    cw, ch = w * SAMPLES, h * SAMPLES
    fine = [(x * SAMPLES, y * SAMPLES) for x, y in line]
    for radius, colour in ((7.0, (24, 26, 30)), (5.0, (92, 96, 104))):
        coverage = bytearray(cw * ch)
        stamp_line(coverage, cw, ch, fine, radius * SAMPLES)
        paint(pixels, w, h, coverage, colour)
    sx, sy = line[0]
    coverage = bytearray(cw * ch)
    stamp_line(coverage, cw, ch, [(sx * SAMPLES, sy * SAMPLES)], 6.0 * SAMPLES)
    paint(pixels, w, h, coverage, (255, 255, 255))
    coverage = bytearray(cw * ch)
    stamp_line(coverage, cw, ch, [(sx * SAMPLES, sy * SAMPLES)], 3.5 * SAMPLES)
    paint(pixels, w, h, coverage, (230, 40, 40))
    return w, h, pixels


def lock(size=96):
    """A padlock: a ring shackle over a rounded body with a keyhole."""
    pixels = bytearray(size * size * 4)
    body = (0.18 * size, 0.44 * size, 0.82 * size, 0.92 * size)
    cx, cy, outer, inner = size / 2, 0.44 * size, 0.25 * size, 0.15 * size
    for y in range(size):
        for x in range(size):
            hits = {"shackle": 0, "body": 0, "hole": 0}
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px, py = x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES
                    d = math.hypot(px - cx, py - cy)
                    in_body = body[0] <= px <= body[2] and body[1] <= py <= body[3]
                    in_hole = math.hypot(px - cx, py - 0.62 * size) <= 0.07 * size or (
                        abs(px - cx) <= 0.03 * size and 0.62 * size <= py <= 0.8 * size)
                    if in_body and in_hole:
                        hits["hole"] += 1
                    elif in_body:
                        hits["body"] += 1
                    elif inner <= d <= outer and py <= cy + 1:
                        hits["shackle"] += 1
            n = SAMPLES * SAMPLES
            for part, colour in (("shackle", (210, 214, 222)), ("body", (255, 196, 40)), ("hole", (40, 30, 10))):
                if hits[part]:
                    blend(pixels, size, x, y, colour, hits[part] / n)
    return size, size, pixels


def garage_button(size=120):
    """A round button with a garage: a roof over a shutter door."""
    pixels = bytearray(size * size * 4)
    c = size / 2

    def part(px, py):
        d = math.hypot(px - c, py - c)
        if d > c - 1:
            return None
        if d > c - 8:
            return (255, 196, 40)
        roof = 0.28 * size <= py <= 0.48 * size and abs(px - c) <= (py - 0.26 * size) * 1.45
        walls = 0.46 * size <= py <= 0.76 * size and abs(px - c) <= 0.3 * size
        door = 0.56 * size <= py <= 0.76 * size and abs(px - c) <= 0.19 * size
        if door:
            return (40, 46, 62) if int((py - 0.56 * size) / (0.05 * size)) % 2 else (210, 214, 222)
        if roof or walls:
            return (255, 255, 255)
        return (30, 34, 48)

    for y in range(size):
        for x in range(size):
            colours = []
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = part(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    if colour:
                        colours.append(colour)
            if colours:
                mean = [sum(col[i] for col in colours) / len(colours) for i in range(3)]
                blend(pixels, size, x, y, mean, len(colours) / (SAMPLES * SAMPLES))
    return size, size, pixels


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    tracks, out = Path(sys.argv[1]), Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    names, drawn = [], []
    for name in TRACKS:
        names.append("track_" + name)
        drawn.append(preview(json.loads((tracks / (name + ".json")).read_text())))
    names.append("lock")
    drawn.append(lock())
    names.append("btn_garage")
    drawn.append(garage_button())
    write_atlas(out, "garage", names, drawn, 2, 1024)
    return 0


if __name__ == "__main__":
    sys.exit(main())
