#!/usr/bin/env python3
"""Generates the ground and road textures of the tracks into assets/textures.

ground/grass, ground/gravel, ground/sand, ground/dirt, ground/snow: the terrain's
layers (the wheels tell surfaces apart by these textures); road/asphalt and road/kerb:
the road and its kerbs. Everything comes from seeded noise, so running it again gives
the same files. Usage: tools/make_track_textures.py [ASSET_DIR]
"""
import os
import random
import struct
import sys
import zlib

SIZE = 64


def write_png(path, pixels):
    """pixels: SIZE rows of SIZE (r, g, b) tuples."""
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png)


def smooth_noise(rng, cells):
    """Tileable value noise: a cells x cells lattice, interpolated smoothly."""
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(x, y):
        fx, fy = x * cells / SIZE, y * cells / SIZE
        ix, iy = int(fx), int(fy)
        tx, ty = fx - ix, fy - iy
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        a = lattice[iy % cells][ix % cells]
        b = lattice[iy % cells][(ix + 1) % cells]
        c = lattice[(iy + 1) % cells][ix % cells]
        d = lattice[(iy + 1) % cells][(ix + 1) % cells]
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty

    return at


def speckled(seed, base, spread, grain, blotch=0.0):
    rng = random.Random(seed)
    coarse = smooth_noise(rng, 4)
    fine = smooth_noise(rng, 16)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            v = (coarse(x, y) - 0.5) * blotch + (fine(x, y) - 0.5) * spread + (rng.random() - 0.5) * grain
            row.append(tuple(max(0, min(255, int(c * (1 + v)))) for c in base))
        rows.append(row)
    return rows


def kerb():
    """Red and white blocks across v (the kerb's length): two blocks per tile."""
    rng = random.Random(7)
    rows = []
    for y in range(SIZE):
        red = (y * 2 // SIZE) % 2 == 0
        base = (200, 32, 28) if red else (236, 236, 232)
        rows.append([tuple(max(0, min(255, int(c * (1 + (rng.random() - 0.5) * 0.08)))) for c in base)
                     for _ in range(SIZE)])
    return rows


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    textures = os.path.join(root, "textures")
    write_png(os.path.join(textures, "ground", "grass.png"), speckled(1, (92, 150, 62), 0.35, 0.25, 0.3))
    write_png(os.path.join(textures, "ground", "gravel.png"), speckled(2, (170, 160, 140), 0.3, 0.6))
    write_png(os.path.join(textures, "ground", "sand.png"), speckled(3, (214, 190, 140), 0.2, 0.2, 0.15))
    write_png(os.path.join(textures, "ground", "dirt.png"), speckled(4, (132, 98, 66), 0.35, 0.3, 0.3))
    write_png(os.path.join(textures, "ground", "snow.png"), speckled(5, (236, 240, 246), 0.06, 0.05, 0.06))
    write_png(os.path.join(textures, "road", "asphalt.png"), speckled(6, (86, 86, 92), 0.2, 0.35))
    write_png(os.path.join(textures, "road", "kerb.png"), kerb())


if __name__ == "__main__":
    main()
